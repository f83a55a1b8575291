/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceNULUS table.
 */
#include "model/tables/XCDriverVarsDeviceNULUS.h"

XCDriverVarsDeviceNULUS::XCDriverVarsDeviceNULUS() = default;

XCDriverVarsDeviceNULUS::~XCDriverVarsDeviceNULUS() = default;
