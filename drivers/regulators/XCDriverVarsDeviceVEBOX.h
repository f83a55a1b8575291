#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "VEBOX" (active filter and capacitor-bank regulator
// family). It holds the standard variables of its base; the model's own variables come with its
// driver.
class XCDriverVarsDeviceVEBOX : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceVEBOX();
    ~XCDriverVarsDeviceVEBOX() override;
};
