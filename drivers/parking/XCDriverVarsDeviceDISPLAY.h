#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "DAZIDIVERURU", and the base of further tables: the
// standard variables of XCDriverVarsDevice, nothing of its own.
class XCDriverVarsDeviceDISPLAY : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceDISPLAY();
    ~XCDriverVarsDeviceDISPLAY() override;
};
