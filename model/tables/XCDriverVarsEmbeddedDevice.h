#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The base of the variable tables of the host's own embedded devices: the standard variables of a
// device table, nothing of its own.
class XCDriverVarsEmbeddedDevice : public XCDriverVarsDevice {
public:
    XCDriverVarsEmbeddedDevice();
    ~XCDriverVarsEmbeddedDevice() override;
};
