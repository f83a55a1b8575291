#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "ZADIX" and "ZADIXTCP" (analyser family). It holds the
// standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceZADIX : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceZADIX();
    ~XCDriverVarsDeviceZADIX() override;
};
