#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

struct VariableInfo;

// The variable table of the driver type "BATOL", the compact three-phase
// analyser: the standard variables, the measured quantities, energies,
// tariff times, costs, CO2 and ratios of the shared builders (packed codes)
// and five variables of its own under plain codes 0 to 4: the maximum
// demand, consumed and generated, instantaneous and its maximum, and the
// active tariff.
class XCDriverVarsDeviceBATOL : public XCDriverVarsDevice {
public:
    enum : uint32_t { kCodeMDI = 0, kCodeMDMX = 1, kCodeNMDI = 2, kCodeNMDMX = 3, kCodeACTIVETARIFF = 4 };

    XCDriverVarsDeviceBATOL();
    ~XCDriverVarsDeviceBATOL() override;

    // The standard variables, then the model's. False (nothing added) when
    // the base fails.
    bool createVariables() override;
    // False for a code the table does not hold. DO1 takes "off" and "on",
    // the active tariff 1 or 2 (values 0 and 1), the cost and CO2 ratios
    // 0 to 9.999; every other variable 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
