#pragma once

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the driver type "GOJOSCPPEMBEDDED": the standard variables of
// XCDriverVarsEmbeddedDevice, nothing of its own.
class XCDriverVarsEmbeddedDeviceGOJOSCPP : public XCDriverVarsEmbeddedDevice {
public:
    XCDriverVarsEmbeddedDeviceGOJOSCPP();
    ~XCDriverVarsEmbeddedDeviceGOJOSCPP() override;
};
