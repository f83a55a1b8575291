#include "drivers/panel_meters/XCDriverDeviceVK.h"

XCDriverDeviceVK::XCDriverDeviceVK(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceVK::~XCDriverDeviceVK() = default;

XCDriver* XCDriverDeviceVK::create() {
    return nullptr;
}
