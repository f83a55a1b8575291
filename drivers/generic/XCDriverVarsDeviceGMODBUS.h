#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "GMODBUS" and "GMODBUSfromVANTREL" (generic protocol
// family). It holds the standard variables of its base; the model's own variables are made by
// its driver from the device's configuration.
class XCDriverVarsDeviceGMODBUS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceGMODBUS();
    ~XCDriverVarsDeviceGMODBUS() override;

    // The base information without option texts; the range 0 to the largest double, or from
    // minus to plus the largest double for a forceable variable. False for an unknown code.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
