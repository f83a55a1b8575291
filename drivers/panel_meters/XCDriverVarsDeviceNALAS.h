#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver type "NALAS": the single-phase meter's
// instantaneous values (one decimal for voltage, current and frequency) and
// its energies of both directions, whose running values take forced
// presets.
class XCDriverVarsDeviceNALAS : public XCDriverVarsDevice {
public:
    XCDriverVarsDeviceNALAS();
    ~XCDriverVarsDeviceNALAS() override;

    bool createVariables() override;
    // No enumeration, 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
