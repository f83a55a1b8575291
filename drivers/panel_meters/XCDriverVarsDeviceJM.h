#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "JM": the standard variables of XCDriverVarsDevice, nothing
// of its own.
class XCDriverVarsDeviceJM : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceJM();
    ~XCDriverVarsDeviceJM() override;
};
