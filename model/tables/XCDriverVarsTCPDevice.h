#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The base of the variable tables of the devices reached over TCP: the standard variables of a
// device table, nothing of its own.
class XCDriverVarsTCPDevice : public XCDriverVarsDevice {
public:
    XCDriverVarsTCPDevice();
    ~XCDriverVarsTCPDevice() override;
};
