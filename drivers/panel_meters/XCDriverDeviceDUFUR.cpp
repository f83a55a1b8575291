/*
 * Hands its variable table to the base driver, while create returns null.
 */
#include "drivers/panel_meters/XCDriverDeviceDUFUR.h"

XCDriverDeviceDUFUR::XCDriverDeviceDUFUR(XCDriverVars* variables) : XCDriverDevice(variables) {}

XCDriverDeviceDUFUR::~XCDriverDeviceDUFUR() = default;

XCDriver* XCDriverDeviceDUFUR::create() {
    return nullptr;
}
