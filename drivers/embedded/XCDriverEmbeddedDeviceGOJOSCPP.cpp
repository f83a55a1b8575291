/*
 * Passes a null variable table to the embedded-device base, and create() returns no driver object.
 */
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOSCPP.h"

XCDriverEmbeddedDeviceGOJOSCPP::XCDriverEmbeddedDeviceGOJOSCPP() : XCDriverEmbeddedDevice(nullptr) {}

XCDriverEmbeddedDeviceGOJOSCPP::~XCDriverEmbeddedDeviceGOJOSCPP() = default;

XCDriver* XCDriverEmbeddedDeviceGOJOSCPP::create() {
    return nullptr;
}
