#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "DUFUR": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceDUFUR : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceDUFUR();
    ~XCDriverVarsDeviceDUFUR() override;
};
