/*
 * Gives the embedded-device base a plain XCDriverVars table with no additions, while create()
 * returns a null driver.
 */
#include "drivers/embedded/XCDriverEmbeddedDeviceKAROL.h"
#include "model/tables/XCDriverVars.h"

XCDriverEmbeddedDeviceKAROL::XCDriverEmbeddedDeviceKAROL() : XCDriverEmbeddedDevice(new XCDriverVars()) {}

XCDriverEmbeddedDeviceKAROL::~XCDriverEmbeddedDeviceKAROL() = default;

XCDriver* XCDriverEmbeddedDeviceKAROL::create() {
    return nullptr;
}
