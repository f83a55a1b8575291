#pragma once

#include "drivers/parking/XCDriverVarsDeviceDISPLAY.h"

// The variable table of the driver type "DISPLAYJUBEX": the standard variables of
// XCDriverVarsDeviceDISPLAY, nothing of its own.
class XCDriverVarsDeviceDISPLAYJUBEX : public XCDriverVarsDeviceDISPLAY {
public:
    XCDriverVarsDeviceDISPLAYJUBEX();
    ~XCDriverVarsDeviceDISPLAYJUBEX() override;
};
