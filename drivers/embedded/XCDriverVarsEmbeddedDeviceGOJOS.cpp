#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"

XCDriverVarsEmbeddedDeviceGOJOS::XCDriverVarsEmbeddedDeviceGOJOS() = default;

XCDriverVarsEmbeddedDeviceGOJOS::~XCDriverVarsEmbeddedDeviceGOJOS() = default;
