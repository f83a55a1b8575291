#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the radio gateway "RF-GATEWAY": the standard
// variables only; the readings it collects belong to the managers.
class XCDriverVarsDeviceRFGateway : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceRFGateway();
    ~XCDriverVarsDeviceRFGateway() override;
};
