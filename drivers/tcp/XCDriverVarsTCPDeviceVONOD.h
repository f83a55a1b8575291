#pragma once

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the driver types "VONOD", "VONODMONO", "VONODTRI", "VONODMAX",
// "VONODMAX2S", "VONODMAX3S", "VONODBOX" and "VONODBOXTRI" (TCP device, host I/O and wireless
// sensor family). It holds the standard variables of its base; the model's own variables come with
// its driver.
class XCDriverVarsTCPDeviceVONOD : public XCDriverVarsTCPDevice {
public:
    XCDriverVarsTCPDeviceVONOD();
    ~XCDriverVarsTCPDeviceVONOD() override;
};
