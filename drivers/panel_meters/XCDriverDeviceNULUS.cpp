/*
 * `create` answers null to its caller, and the constructor only forwards its variables.
 */
#include "drivers/panel_meters/XCDriverDeviceNULUS.h"

XCDriverDeviceNULUS::XCDriverDeviceNULUS(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceNULUS::~XCDriverDeviceNULUS() = default;

XCDriver* XCDriverDeviceNULUS::create() {
    return nullptr;
}
