#pragma once

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the driver type "GEPEDEOLICO" (power-quality analyser family). It holds the
// standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsTCPDeviceGEPEDEolico : public XCDriverVarsTCPDevice {
public:
    XCDriverVarsTCPDeviceGEPEDEolico();
    ~XCDriverVarsTCPDeviceGEPEDEolico() override;
};
