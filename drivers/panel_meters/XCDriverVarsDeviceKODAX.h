#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "KODAX": the same list as NALAS's
// with the certified meter's resolution (voltage and frequency two
// decimals, current three), descriptions without the phase word and
// energies that take no forced values.
class XCDriverVarsDeviceKODAX : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceKODAX();
    ~XCDriverVarsDeviceKODAX() override;

    bool createVariables() override;
    // No enumeration, 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
