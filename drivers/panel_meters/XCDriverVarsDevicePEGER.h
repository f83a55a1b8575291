#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "PEGER": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDevicePEGER : public XCDriverVarsDevice {
public:
    XCDriverVarsDevicePEGER();
    ~XCDriverVarsDevicePEGER() override;
};
