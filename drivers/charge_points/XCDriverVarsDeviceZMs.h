#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "ZMS": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceZMs : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceZMs();
    ~XCDriverVarsDeviceZMs() override;
};
