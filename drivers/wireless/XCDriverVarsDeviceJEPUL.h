#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "JEPUL": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceJEPUL : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceJEPUL();
    ~XCDriverVarsDeviceJEPUL() override;
};
