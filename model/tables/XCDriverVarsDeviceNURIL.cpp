/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceNURIL table.
 */
#include "model/tables/XCDriverVarsDeviceNURIL.h"

XCDriverVarsDeviceNURIL::XCDriverVarsDeviceNURIL() = default;

XCDriverVarsDeviceNURIL::~XCDriverVarsDeviceNURIL() = default;
