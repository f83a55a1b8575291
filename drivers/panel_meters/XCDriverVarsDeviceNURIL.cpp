#include "drivers/panel_meters/XCDriverVarsDeviceNURIL.h"

XCDriverVarsDeviceNURIL::XCDriverVarsDeviceNURIL() = default;

XCDriverVarsDeviceNURIL::~XCDriverVarsDeviceNURIL() = default;
