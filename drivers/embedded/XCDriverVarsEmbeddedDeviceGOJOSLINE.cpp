#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOSLINE.h"

XCDriverVarsEmbeddedDeviceGOJOSLINE::XCDriverVarsEmbeddedDeviceGOJOSLINE() = default;

XCDriverVarsEmbeddedDeviceGOJOSLINE::~XCDriverVarsEmbeddedDeviceGOJOSLINE() = default;
