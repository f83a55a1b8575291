#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "HARLOWINVERTER": the standard variables of
// XCDriverVarsDevice, nothing of its own.
class XCDriverVarsDeviceHarlowInverter : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceHarlowInverter();
    ~XCDriverVarsDeviceHarlowInverter() override;
};
