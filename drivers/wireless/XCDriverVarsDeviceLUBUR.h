#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "LUBUR": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceLUBUR : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceLUBUR();
    ~XCDriverVarsDeviceLUBUR() override;
};
