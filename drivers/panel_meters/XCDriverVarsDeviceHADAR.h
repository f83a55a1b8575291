#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "HADAR": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceHADAR : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceHADAR();
    ~XCDriverVarsDeviceHADAR() override;
};
