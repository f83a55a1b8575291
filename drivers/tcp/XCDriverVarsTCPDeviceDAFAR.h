#pragma once

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the driver type "DAFAR": the standard variables of XCDriverVarsTCPDevice,
// nothing of its own.
class XCDriverVarsTCPDeviceDAFAR : public XCDriverVarsTCPDevice {
public:
    XCDriverVarsTCPDeviceDAFAR();
    ~XCDriverVarsTCPDeviceDAFAR() override;
};
