#include "drivers/panel_meters/XCDriverVarsDeviceFOLEN.h"

XCDriverVarsDeviceFOLEN::XCDriverVarsDeviceFOLEN() = default;

XCDriverVarsDeviceFOLEN::~XCDriverVarsDeviceFOLEN() = default;
