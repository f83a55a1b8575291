#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "FOLEN" (TCP device, host I/O and wireless sensor family).
// It holds the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceFOLEN : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceFOLEN();
    ~XCDriverVarsDeviceFOLEN() override;
};
