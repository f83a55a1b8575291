#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "MODOR" and "HUZIX" (leakage and protection relay family),
// built from the JSON description of its driver type: the standard variables and one variable per
// described variable.
class XCDriverVarsDeviceHUZIX_MODOR : public XCDriverVarsDevice {
public:
    // Keeps a copy of the description's record. A record without a driver name (not loaded) throws
    // StdRuntimeException "Json configuration empty".
    explicit XCDriverVarsDeviceHUZIX_MODOR(const DriverConfigRecord& config);
    ~XCDriverVarsDeviceHUZIX_MODOR() override;

    // The standard variables, then the described variables.
    bool createVariables() override;
};
