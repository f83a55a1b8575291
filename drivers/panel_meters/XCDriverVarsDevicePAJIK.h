#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "PAJIK": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDevicePAJIK : public XCDriverVarsDevice {
public:
    XCDriverVarsDevicePAJIK();
    ~XCDriverVarsDevicePAJIK() override;
};
