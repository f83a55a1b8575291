#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "HIKIS-124" (indicator and demand controller family). It
// holds the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceFABIXO : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceFABIXO();
    ~XCDriverVarsDeviceFABIXO() override;
};
