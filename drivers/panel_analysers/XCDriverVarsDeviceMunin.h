#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "HURUD" (panel power analyser family). It holds the
// standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceMunin : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceMunin();
    ~XCDriverVarsDeviceMunin() override;
};
