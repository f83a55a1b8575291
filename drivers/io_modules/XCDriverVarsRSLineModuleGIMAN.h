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
};
