#pragma once

#include "model/tables/XCDriverVarsVirtual.h"

// The variable table of the driver type "REMOTECHARGEPOINT": the standard variables of
// XCDriverVarsVirtual, nothing of its own.
class XCDriverVarsVirtualRemoteChargePoint : public XCDriverVarsVirtual {
public:
    XCDriverVarsVirtualRemoteChargePoint();
    ~XCDriverVarsVirtualRemoteChargePoint() override;
};
