#pragma once

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the driver type "JUBEXMINIEMBEDDED": the standard variables of
// XCDriverVarsEmbeddedDevice, nothing of its own.
class XCDriverVarsEmbeddedDeviceJubexMini : public XCDriverVarsEmbeddedDevice {
public:
    XCDriverVarsEmbeddedDeviceJubexMini();
    ~XCDriverVarsEmbeddedDeviceJubexMini() override;
};
