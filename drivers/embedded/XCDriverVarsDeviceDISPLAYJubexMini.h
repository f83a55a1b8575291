#pragma once

#include "drivers/parking/XCDriverVarsDeviceDISPLAY.h"

// The variable table of the driver type "DISPLAYJUBEXMINI": the standard variables of
// XCDriverVarsDeviceDISPLAY, nothing of its own.
class XCDriverVarsDeviceDISPLAYJubexMini : public XCDriverVarsDeviceDISPLAY {
public:
    XCDriverVarsDeviceDISPLAYJubexMini();
    ~XCDriverVarsDeviceDISPLAYJubexMini() override;
};
