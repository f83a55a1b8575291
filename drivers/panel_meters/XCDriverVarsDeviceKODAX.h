#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "KODAX" (energy meter family). It holds the standard
// variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceKODAX : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceKODAX();
    ~XCDriverVarsDeviceKODAX() override;
};
