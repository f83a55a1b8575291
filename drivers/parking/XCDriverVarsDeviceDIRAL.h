#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "DIRAL": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceDIRAL : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceDIRAL();
    ~XCDriverVarsDeviceDIRAL() override;
};
