#pragma once

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the driver type "KAROLEMBEDDED": the standard variables of
// XCDriverVarsEmbeddedDevice, nothing of its own.
class XCDriverVarsEmbeddedDeviceKAROL : public XCDriverVarsEmbeddedDevice {
public:
    XCDriverVarsEmbeddedDeviceKAROL();
    ~XCDriverVarsEmbeddedDeviceKAROL() override;
};
