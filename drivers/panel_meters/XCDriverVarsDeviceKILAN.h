#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "KILAN": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceKILAN : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceKILAN();
    ~XCDriverVarsDeviceKILAN() override;
};
