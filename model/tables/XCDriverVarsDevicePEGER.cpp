/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDevicePEGER table.
 */
#include "model/tables/XCDriverVarsDevicePEGER.h"

XCDriverVarsDevicePEGER::XCDriverVarsDevicePEGER() = default;

XCDriverVarsDevicePEGER::~XCDriverVarsDevicePEGER() = default;
