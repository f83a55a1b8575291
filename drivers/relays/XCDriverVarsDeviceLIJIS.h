#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "LIJIS" (leakage and protection relay family). It holds the
// standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceLIJIS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceLIJIS();
    ~XCDriverVarsDeviceLIJIS() override;
};
