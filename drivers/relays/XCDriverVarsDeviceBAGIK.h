#pragma once

#include "drivers/relays/XCDriverVarsDeviceTITO.h"

// The variable table of the BAGIK relay: the TITO's, with the trip events
// HSTn in amperes.
class XCDriverVarsDeviceBAGIK : public XCDriverVarsDeviceTITO {
public:
    XCDriverVarsDeviceBAGIK();
    ~XCDriverVarsDeviceBAGIK() override;
};
