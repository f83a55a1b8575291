#include "drivers/embedded/XCDriverVarsEmbeddedDeviceKAROL.h"

XCDriverVarsEmbeddedDeviceKAROL::XCDriverVarsEmbeddedDeviceKAROL() = default;

XCDriverVarsEmbeddedDeviceKAROL::~XCDriverVarsEmbeddedDeviceKAROL() = default;
