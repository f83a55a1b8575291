#include "drivers/panel_meters/XCDriverVarsDeviceNULUS.h"

XCDriverVarsDeviceNULUS::XCDriverVarsDeviceNULUS() = default;

XCDriverVarsDeviceNULUS::~XCDriverVarsDeviceNULUS() = default;
