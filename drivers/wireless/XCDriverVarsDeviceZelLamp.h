#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "ZELLAMP": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceZelLamp : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceZelLamp();
    ~XCDriverVarsDeviceZelLamp() override;
};
