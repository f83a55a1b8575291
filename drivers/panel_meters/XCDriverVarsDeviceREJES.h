#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "REJES": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceREJES : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceREJES();
    ~XCDriverVarsDeviceREJES() override;
};
