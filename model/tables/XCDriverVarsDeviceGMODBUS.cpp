/*
 * Leaves setup and teardown of the GMODBUS table to the compiler.
 */
#include "model/tables/XCDriverVarsDeviceGMODBUS.h"

XCDriverVarsDeviceGMODBUS::XCDriverVarsDeviceGMODBUS() = default;

XCDriverVarsDeviceGMODBUS::~XCDriverVarsDeviceGMODBUS() = default;
