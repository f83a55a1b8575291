#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "LIDUX", "LIDUXCONTAINER", "NULUS" and "NULUSCONTAINER":
// the standard variables of XCDriverVarsDevice, nothing of its own.
class XCDriverVarsDeviceNULUS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceNULUS();
    ~XCDriverVarsDeviceNULUS() override;
};
