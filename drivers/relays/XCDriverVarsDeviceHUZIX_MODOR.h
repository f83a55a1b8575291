#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "MODOR" and "HUZIX" (leakage and protection relay family),
// built from the JSON description of its driver type: the standard variables, one variable per
// described variable, named after its channel (the descriptor's contract number) and, when it has
// one, its sub-index (the cardinal), then EVENT (code 0) and the forceable RSTEVENT (code 1), whose
// forcing has the trip records read again.
class XCDriverVarsDeviceHUZIX_MODOR : public XCDriverVarsDevice {
public:
    enum : uint32_t { kEvent = 0, kResetEvents = 1 };

    // Keeps a copy of the description's record. A record without a driver name (not loaded) throws
    // StdRuntimeException "Json configuration empty".
    explicit XCDriverVarsDeviceHUZIX_MODOR(const DriverConfigRecord& config);
    ~XCDriverVarsDeviceHUZIX_MODOR() override;

    // The standard variables, then the described variables, then EVENT and RSTEVENT.
    bool createVariables() override;
    // The base answer without enumerations and without a range.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
