#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "TUMUD" (panel meter and counter family). It holds the
// standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceTUMUD : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceTUMUD();
    ~XCDriverVarsDeviceTUMUD() override;
};
