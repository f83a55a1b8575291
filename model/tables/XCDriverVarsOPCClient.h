#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "OPCCLIENT": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsOPCClient : public XCDriverVarsDevice {
public:
    XCDriverVarsOPCClient();
    ~XCDriverVarsOPCClient() override;
};
