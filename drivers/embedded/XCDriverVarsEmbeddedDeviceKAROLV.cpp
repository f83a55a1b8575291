#include "drivers/embedded/XCDriverVarsEmbeddedDeviceKAROLV.h"

XCDriverVarsEmbeddedDeviceKAROLV::XCDriverVarsEmbeddedDeviceKAROLV() = default;

XCDriverVarsEmbeddedDeviceKAROLV::~XCDriverVarsEmbeddedDeviceKAROLV() = default;
