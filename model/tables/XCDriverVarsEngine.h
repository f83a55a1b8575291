#pragma once

#include "model/tables/XCDriverVarsDeviceBaseHttp.h"

// The variable table of the remote engines and gateways polled over HTTP (driver types
// "GATEWAYLIDUX", "GATEWAYNULUS", "GATEWAYVUGUR", "GATEWAYDENUN" and "GATEWAYFOGOR"), and the base
// of the tables of the engine types: the standard variables, nothing of its own.
class XCDriverVarsEngine : public XCDriverVarsDeviceBaseHttp {
public:
    XCDriverVarsEngine();
    ~XCDriverVarsEngine() override;
};
