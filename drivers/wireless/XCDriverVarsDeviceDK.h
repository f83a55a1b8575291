#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "DK": the standard variables of XCDriverVarsDevice, nothing
// of its own.
class XCDriverVarsDeviceDK : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceDK();
    ~XCDriverVarsDeviceDK() override;
};
