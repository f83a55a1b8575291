#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "ROPOD" (active filter and capacitor-bank regulator
// family). It holds the standard variables of its base; the model's own variables come with its
// driver.
class XCDriverVarsDeviceROPOD : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceROPOD();
    ~XCDriverVarsDeviceROPOD() override;
};
