#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "ZB": the standard variables of XCDriverVarsDevice, nothing
// of its own.
class XCDriverVarsDeviceZB : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceZB();
    ~XCDriverVarsDeviceZB() override;
};
