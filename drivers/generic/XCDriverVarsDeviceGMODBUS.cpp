#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"

XCDriverVarsDeviceGMODBUS::XCDriverVarsDeviceGMODBUS() = default;

XCDriverVarsDeviceGMODBUS::~XCDriverVarsDeviceGMODBUS() = default;
