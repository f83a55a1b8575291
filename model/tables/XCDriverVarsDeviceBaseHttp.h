#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The base of the variable tables of the devices and engines polled over HTTP: the standard
// variables of a device table, nothing of its own.
class XCDriverVarsDeviceBaseHttp : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceBaseHttp();
    ~XCDriverVarsDeviceBaseHttp() override;
};
