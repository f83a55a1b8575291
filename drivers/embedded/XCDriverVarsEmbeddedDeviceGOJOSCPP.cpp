#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOSCPP.h"

XCDriverVarsEmbeddedDeviceGOJOSCPP::XCDriverVarsEmbeddedDeviceGOJOSCPP() = default;

XCDriverVarsEmbeddedDeviceGOJOSCPP::~XCDriverVarsEmbeddedDeviceGOJOSCPP() = default;
