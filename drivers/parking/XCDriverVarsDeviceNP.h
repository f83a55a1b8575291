#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "NP", "NP_VK", "NP_VMS", "NP_VMSF", "NP_VMSP" and "BEDER":
// the standard variables of XCDriverVarsDevice, nothing of its own.
class XCDriverVarsDeviceNP : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceNP();
    ~XCDriverVarsDeviceNP() override;
};
