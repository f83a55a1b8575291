#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "TOREL" (panel meter and counter family). It holds the
// standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceTOREL : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceTOREL();
    ~XCDriverVarsDeviceTOREL() override;
};
