#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "VK": the standard variables of XCDriverVarsDevice, nothing
// of its own.
class XCDriverVarsDeviceVK : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceVK();
    ~XCDriverVarsDeviceVK() override;
};
