/*
 * Gives the embedded-device base a newly made, plain XCDriverVars table, while create() returns a
 * null driver.
 */
#include "drivers/embedded/XCDriverEmbeddedDeviceKAROLV.h"
#include "model/tables/XCDriverVars.h"

XCDriverEmbeddedDeviceKAROLV::XCDriverEmbeddedDeviceKAROLV() : XCDriverEmbeddedDevice(new XCDriverVars()) {}

XCDriverEmbeddedDeviceKAROLV::~XCDriverEmbeddedDeviceKAROLV() = default;

XCDriver* XCDriverEmbeddedDeviceKAROLV::create() {
    return nullptr;
}
