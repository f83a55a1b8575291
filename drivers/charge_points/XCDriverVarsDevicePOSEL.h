#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "POSEL" (EV charge point family). It holds the standard
// variables of its base; the model's own variables come with its driver.
class XCDriverVarsDevicePOSEL : public XCDriverVarsDevice {
public:
    XCDriverVarsDevicePOSEL();
    ~XCDriverVarsDevicePOSEL() override;
};
