/*
 * Defines a driver type whose `create` answers a null pointer, never a driver.
 */
#include "drivers/panel_meters/XCDriverDeviceKEJOK.h"

XCDriverDeviceKEJOK::XCDriverDeviceKEJOK(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceKEJOK::~XCDriverDeviceKEJOK() = default;

XCDriver* XCDriverDeviceKEJOK::create() {
    return nullptr;
}
