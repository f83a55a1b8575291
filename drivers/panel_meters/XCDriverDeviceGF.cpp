/*
 * Defines a driver type whose `create` answers a null pointer instead of a driver.
 */
#include "drivers/panel_meters/XCDriverDeviceGF.h"

XCDriverDeviceGF::XCDriverDeviceGF(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceGF::~XCDriverDeviceGF() = default;

XCDriver* XCDriverDeviceGF::create() {
    return nullptr;
}
