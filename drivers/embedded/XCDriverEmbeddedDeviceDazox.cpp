#include "drivers/embedded/XCDriverEmbeddedDeviceDazox.h"

XCDriverEmbeddedDeviceDazox::XCDriverEmbeddedDeviceDazox() : XCDriverEmbeddedDevice(nullptr) {}

XCDriverEmbeddedDeviceDazox::~XCDriverEmbeddedDeviceDazox() = default;

XCDriver* XCDriverEmbeddedDeviceDazox::create() {
    return nullptr;
}
