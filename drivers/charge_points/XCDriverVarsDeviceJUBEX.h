#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "JUBEX": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceJUBEX : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceJUBEX();
    ~XCDriverVarsDeviceJUBEX() override;
};
