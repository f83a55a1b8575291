#pragma once

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the driver type "FOGOREMBEDDED": the standard variables of
// XCDriverVarsEmbeddedDevice, nothing of its own.
class XCDriverVarsEmbeddedDeviceFOGOR : public XCDriverVarsEmbeddedDevice {
public:
    XCDriverVarsEmbeddedDeviceFOGOR();
    ~XCDriverVarsEmbeddedDeviceFOGOR() override;
};
