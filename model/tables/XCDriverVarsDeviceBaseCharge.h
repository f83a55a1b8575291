#pragma once

#include "model/tables/XCDriverVarsDeviceBaseHttp.h"

// The base of the variable tables of the charge points polled over HTTP: the standard variables of
// a device table, nothing of its own.
class XCDriverVarsDeviceBaseCharge : public XCDriverVarsDeviceBaseHttp {
public:
    XCDriverVarsDeviceBaseCharge();
    ~XCDriverVarsDeviceBaseCharge() override;
};
