#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "GMODBUS" and "GMODBUSfromVANTREL" (generic protocol
// family). It holds the standard variables of its base; the model's own variables come with its
// driver.
class XCDriverVarsDeviceGMODBUS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceGMODBUS();
    ~XCDriverVarsDeviceGMODBUS() override;
};
