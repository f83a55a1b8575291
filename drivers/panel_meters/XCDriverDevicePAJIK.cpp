/*
 * `create` answers null, so a caller gets no driver object from it.
 */
#include "drivers/panel_meters/XCDriverDevicePAJIK.h"

XCDriverDevicePAJIK::XCDriverDevicePAJIK(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDevicePAJIK::~XCDriverDevicePAJIK() = default;

XCDriver* XCDriverDevicePAJIK::create() {
    return nullptr;
}
