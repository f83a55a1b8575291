#pragma once

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the driver type "RIFUK": the standard variables of XCDriverVarsTCPDevice,
// nothing of its own.
class XCDriverVarsTCPDeviceRIFUK : public XCDriverVarsTCPDevice {
public:
    XCDriverVarsTCPDeviceRIFUK();
    ~XCDriverVarsTCPDeviceRIFUK() override;
};
