#include "drivers/embedded/XCDriverEmbeddedDeviceFOGOR.h"

XCDriverEmbeddedDeviceFOGOR::XCDriverEmbeddedDeviceFOGOR() : XCDriverEmbeddedDevice(nullptr) {}

XCDriverEmbeddedDeviceFOGOR::~XCDriverEmbeddedDeviceFOGOR() = default;

XCDriver* XCDriverEmbeddedDeviceFOGOR::create() {
    return nullptr;
}
