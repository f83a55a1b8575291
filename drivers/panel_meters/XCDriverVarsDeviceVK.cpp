#include "drivers/panel_meters/XCDriverVarsDeviceVK.h"

XCDriverVarsDeviceVK::XCDriverVarsDeviceVK() = default;

XCDriverVarsDeviceVK::~XCDriverVarsDeviceVK() = default;
