#pragma once

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the driver type "GOJOSLINEEMBEDDED": the standard variables of
// XCDriverVarsEmbeddedDevice, nothing of its own.
class XCDriverVarsEmbeddedDeviceGOJOSLINE : public XCDriverVarsEmbeddedDevice {
public:
    XCDriverVarsEmbeddedDeviceGOJOSLINE();
    ~XCDriverVarsEmbeddedDeviceGOJOSLINE() override;
};
