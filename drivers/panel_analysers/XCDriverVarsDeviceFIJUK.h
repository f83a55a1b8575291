#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "FIJUK", "FIJUKTCP" and "GOZU" (panel power analyser
// family). It holds the standard variables of its base; the model's own variables come with its
// driver.
class XCDriverVarsDeviceFIJUK : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceFIJUK();
    ~XCDriverVarsDeviceFIJUK() override;
};
