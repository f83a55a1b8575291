#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "KIGIR", "KIGIRTCP", "BERED" and "FUDEX" (panel power
// analyser family). It holds the standard variables of its base; the model's own variables come
// with its driver.
class XCDriverVarsDeviceFUDEX : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceFUDEX();
    ~XCDriverVarsDeviceFUDEX() override;
};
