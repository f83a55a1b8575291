#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "GIEC", "GIECRS" and "GIECTCP" (generic protocol family).
// It holds the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceGIEC : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceGIEC();
    ~XCDriverVarsDeviceGIEC() override;
};
