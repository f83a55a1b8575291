#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "BABA" and "BABATCP" (panel power analyser family). It
// holds the standard variables of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceBABA : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceBABA();
    ~XCDriverVarsDeviceBABA() override;
};
