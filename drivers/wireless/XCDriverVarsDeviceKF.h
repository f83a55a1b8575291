#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "KF": the standard variables of XCDriverVarsDevice, nothing
// of its own.
class XCDriverVarsDeviceKF : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceKF();
    ~XCDriverVarsDeviceKF() override;
};
