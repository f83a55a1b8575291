#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "RSLINEPUNUD" (pulse concentrator and I/O module family).
// It holds the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsRSLineModulePUNUD : public XCDriverVarsDevice {
public:
    XCDriverVarsRSLineModulePUNUD();
    ~XCDriverVarsRSLineModulePUNUD() override;
};
