/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceREDOX table.
 */
#include "model/tables/XCDriverVarsDeviceREDOX.h"

XCDriverVarsDeviceREDOX::XCDriverVarsDeviceREDOX() = default;

XCDriverVarsDeviceREDOX::~XCDriverVarsDeviceREDOX() = default;
