#include "drivers/panel_analysers/XCDriverVarsDeviceFUDEX.h"

XCDriverVarsDeviceFUDEX::XCDriverVarsDeviceFUDEX() = default;

XCDriverVarsDeviceFUDEX::~XCDriverVarsDeviceFUDEX() = default;
