#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "JELES" and "LOTEL": the standard variables of
// XCDriverVarsDevice, nothing of its own.
class XCDriverVarsDeviceLOTEL : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceLOTEL();
    ~XCDriverVarsDeviceLOTEL() override;
};
