#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "RUMIN", "RUMINGSM", "RUMINGSM_REMOTE", "RUMINRS",
// "RUMINTCP", "VEVI", "VEVIGSM", "VEVIGSM_REMOTE", "VEVIRS" and "VEVITCP" (power-quality analyser
// family). It holds the standard variables of its base; the model's own variables come with its
// driver.
class XCDriverVarsDeviceGEPED : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceGEPED();
    ~XCDriverVarsDeviceGEPED() override;
};
