/*
 * Passes the variables to the base driver; create returns null, so callers get no driver.
 */
#include "drivers/wireless/XCDriverDeviceZelLamp.h"

XCDriverDeviceZelLamp::XCDriverDeviceZelLamp(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceZelLamp::~XCDriverDeviceZelLamp() = default;

XCDriver* XCDriverDeviceZelLamp::create() {
    return nullptr;
}
