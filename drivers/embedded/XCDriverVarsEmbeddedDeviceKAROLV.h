#pragma once

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the driver type "KAROLVEMBEDDED": the standard variables of
// XCDriverVarsEmbeddedDevice, nothing of its own.
class XCDriverVarsEmbeddedDeviceKAROLV : public XCDriverVarsEmbeddedDevice {
public:
    XCDriverVarsEmbeddedDeviceKAROLV();
    ~XCDriverVarsEmbeddedDeviceKAROLV() override;
};
