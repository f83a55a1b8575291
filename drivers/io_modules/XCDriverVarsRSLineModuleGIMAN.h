#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "RSLINEGIMAN" (pulse concentrator and I/O module family),
// built from the JSON description of its driver type: the standard variables and one variable per
// described variable.
class XCDriverVarsRSLineModuleGIMAN : public XCDriverVarsDevice {
public:
    // Keeps a copy of the description's record. A record without a driver name (not loaded) throws
    // Domain::CoreExceptionNS::CoreException with code 0 and the message "Not loaded
    // configuration!".
    explicit XCDriverVarsRSLineModuleGIMAN(const DriverConfigRecord& config);
    ~XCDriverVarsRSLineModuleGIMAN() override;

    // The standard variables, then the described variables.
    bool createVariables() override;
    // Range 0 to the largest double; a counter (family 43) also the text 24544 for 0 and the
    // maximum "Maximum" / "Factor" of its description.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

    // The range of a variable of a described module table, as above.
    static void setDescribedRange(const DriverConfigRecord& config, uint32_t code, VariableInfo& info);
};
