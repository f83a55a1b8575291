#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the TAHIKCPP contracted-power controller: the active
// power, its maximum and average demand, the energy counter with its
// readings at the start and end of a period, the four relay states, the
// slave-mode mark and the two reset commands.
class XCDriverVarsDeviceTAHIKCPP : public XCDriverVarsDevice {
public:
    enum Code : uint32_t {
        kAPI = 0,
        kAPMX = 1,
        kAPAVG = 2,
        kAE = 3,
        kAEB = 4,
        kAEE = 5,
        kDO1 = 6,
        kDO4 = 9,
        kIS_SLAVE = 10,
        kRST_PK_AVG = 11,
        kRST_CNT = 12
    };

    XCDriverVarsDeviceTAHIKCPP();
    ~XCDriverVarsDeviceTAHIKCPP() override;

    bool createVariables() override;
    // The relays take the enumeration 0 / 1; every other variable ranges
    // from 0 to DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
