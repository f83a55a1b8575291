#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "VUGUR", "VUGURCONTAINER", "VUGURTCP", "DENUN",
// "DENUNCONTAINER" and "DENUNTCP": the standard variables of XCDriverVarsDevice, nothing of its
// own.
class XCDriverVarsDeviceVUGUR : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceVUGUR();
    ~XCDriverVarsDeviceVUGUR() override;
};
