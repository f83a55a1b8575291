#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "ZELLAMPMANAGER": the standard variables of
// XCDriverVarsDevice, nothing of its own.
class XCDriverVarsDeviceZelLampManager : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceZelLampManager();
    ~XCDriverVarsDeviceZelLampManager() override;
};
