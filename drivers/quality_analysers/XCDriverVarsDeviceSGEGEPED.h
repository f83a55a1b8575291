#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "BUHEK" and "BUHEKTCP": the standard variables of
// XCDriverVarsDevice, nothing of its own.
class XCDriverVarsDeviceSGEGEPED : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceSGEGEPED();
    ~XCDriverVarsDeviceSGEGEPED() override;
};
