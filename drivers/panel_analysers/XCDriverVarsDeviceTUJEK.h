#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "TUJEK" and "REZI" (panel power analyser family). It holds
// the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceTUJEK : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceTUJEK();
    ~XCDriverVarsDeviceTUJEK() override;
};
