#include "drivers/embedded/XCDriverEmbeddedDevice.h"

XCDriverEmbeddedDevice::XCDriverEmbeddedDevice(XCDriverVars* variables) : XCDriverDeviceBaseHttp(variables) {}

XCDriverEmbeddedDevice::~XCDriverEmbeddedDevice() = default;
