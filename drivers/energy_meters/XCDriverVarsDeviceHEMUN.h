#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "HEMUN", "HEMUNRS", "HEMUNTCP", "ZESUL", "ZESULRS" and
// "ZESULTCP" (energy meter family). It holds the standard variables of its base; the model's own
// variables come with its driver.
class XCDriverVarsDeviceHEMUN : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceHEMUN();
    ~XCDriverVarsDeviceHEMUN() override;
};
