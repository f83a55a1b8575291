#pragma once

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the RALON relay: per channel n (1 to 4) the leakage
// current AELIn (code n-1, stored), the leakage current at the last trip
// AELDn (n+3), the output DOn (n+7), the state STn (n+11, 2 in the detected
// state) and the command RSTn (n+15, forceable), then the common output DO0
// (20). The channel variables' descriptions name their channel.
class XCDriverVarsDeviceRALON : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kLeakage = 0,
        kTripLeakage = 4,
        kOutput = 8,
        kState = 12,
        kCommand = 16,
        kCommonOutput = 20,
    };

    XCDriverVarsDeviceRALON();
    ~XCDriverVarsDeviceRALON() override;

    // The standard variables, then the model's 21.
    bool createVariables() override;
    // Outputs (8..11, 20): 0 and 1 as texts 607 and 608; commands (16..19):
    // 0 and 1 as texts 24544 and 32180; every other code no enumeration and
    // the range 0 to the largest double.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
