#include "drivers/panel_meters/XCDriverVarsDeviceKODAX.h"

XCDriverVarsDeviceKODAX::XCDriverVarsDeviceKODAX() = default;

XCDriverVarsDeviceKODAX::~XCDriverVarsDeviceKODAX() = default;
