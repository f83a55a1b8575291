#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "GF": the standard variables of XCDriverVarsDevice, nothing
// of its own.
class XCDriverVarsDeviceGF : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceGF();
    ~XCDriverVarsDeviceGF() override;
};
