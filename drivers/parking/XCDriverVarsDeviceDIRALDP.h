#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "DIRALDP": the standard variables of XCDriverVarsDevice,
// nothing of its own.
class XCDriverVarsDeviceDIRALDP : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceDIRALDP();
    ~XCDriverVarsDeviceDIRALDP() override;
};
