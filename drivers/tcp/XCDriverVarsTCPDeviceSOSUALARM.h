#pragma once

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the driver type "SOSUALARM" (TCP device, host I/O and wireless sensor
// family). It holds the standard variables of its base; the model's own variables come with its
// driver.
class XCDriverVarsTCPDeviceSOSUALARM : public XCDriverVarsTCPDevice {
public:
    XCDriverVarsTCPDeviceSOSUALARM();
    ~XCDriverVarsTCPDeviceSOSUALARM() override;
};
