#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "MUTA": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceMUTA : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceMUTA();
    ~XCDriverVarsDeviceMUTA() override;
};
