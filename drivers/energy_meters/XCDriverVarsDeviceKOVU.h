#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "KOVU", "KOVURS" and "KOVUTCP" (energy meter family). It
// holds the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceKOVU : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceKOVU();
    ~XCDriverVarsDeviceKOVU() override;
};
