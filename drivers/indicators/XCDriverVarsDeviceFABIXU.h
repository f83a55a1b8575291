#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "HIKIS-424" (indicator and demand controller family). It
// holds the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceFABIXU : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceFABIXU();
    ~XCDriverVarsDeviceFABIXU() override;
};
