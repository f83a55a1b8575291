/*
 * Passes a null variable table to the embedded-device base, and create() hands back no driver
 * object.
 */
#include "drivers/embedded/XCDriverEmbeddedDeviceJubexMini.h"

XCDriverEmbeddedDeviceJubexMini::XCDriverEmbeddedDeviceJubexMini() : XCDriverEmbeddedDevice(nullptr) {}

XCDriverEmbeddedDeviceJubexMini::~XCDriverEmbeddedDeviceJubexMini() = default;

XCDriver* XCDriverEmbeddedDeviceJubexMini::create() {
    return nullptr;
}
