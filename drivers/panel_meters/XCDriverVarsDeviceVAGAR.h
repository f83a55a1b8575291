#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "VAGAR" (energy meter family), built from the JSON
// description of its driver type: the standard variables and one variable per described variable.
class XCDriverVarsDeviceVAGAR : public XCDriverVarsDevice {
public:
    // Keeps a copy of the description's record. A record without a driver name (not loaded) throws
    // Domain::CoreExceptionNS::CoreException with code 0 and the message "Not loaded
    // configuration!".
    explicit XCDriverVarsDeviceVAGAR(const DriverConfigRecord& config);
    ~XCDriverVarsDeviceVAGAR() override;

    // The standard variables, then the described variables.
    bool createVariables() override;
    // 0 to DBL_MAX; a counter is chosen from a list holding its reset (text
    // 24544, value 0) and reaches its described maximum times its factor
    // (0 when the description does not hold it).
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
