/*
 * Adds nothing to the base device it forwards its variables to; create returns null, so callers
 * get no driver.
 */
#include "drivers/framework/XCDriverDeviceNULUS.h"

XCDriverDeviceNULUS::XCDriverDeviceNULUS(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceNULUS::~XCDriverDeviceNULUS() = default;

XCDriver* XCDriverDeviceNULUS::create() {
    return nullptr;
}
