#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "MOROD" (analyser family). It holds the standard variables
// of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceMOROD : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceMOROD();
    ~XCDriverVarsDeviceMOROD() override;
};
