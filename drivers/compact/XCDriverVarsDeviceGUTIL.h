#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "LIZO" (compact analyser family). It holds the standard
// variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceGUTIL : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceGUTIL();
    ~XCDriverVarsDeviceGUTIL() override;
};
