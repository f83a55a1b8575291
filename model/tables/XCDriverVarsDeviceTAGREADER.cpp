/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTAGREADER table.
 */
#include "model/tables/XCDriverVarsDeviceTAGREADER.h"

XCDriverVarsDeviceTAGREADER::XCDriverVarsDeviceTAGREADER() = default;

XCDriverVarsDeviceTAGREADER::~XCDriverVarsDeviceTAGREADER() = default;
