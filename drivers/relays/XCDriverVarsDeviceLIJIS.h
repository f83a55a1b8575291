#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the LIJIS earth-leakage relay: the leakage current
// AELI (code 0, stored), the leakage current at the last trip AELD (1), the
// main output DO1 (2; the state ST on a LIJIS RA, Part of identification),
// the second output DO0 (3), the command RST (4, forceable) and the four
// reconnection counters RCPD, RCTD, RCPM, RCTM (5..8) of a LIJIS RA.
class XCDriverVarsDeviceLIJIS : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kLeakage = 0,
        kTripLeakage = 1,
        kMainOutput = 2, // DO1, or ST on a LIJIS RA
        kSecondOutput = 3,
        kCommand = 4,
        kFirstCounter = 5,
        kLastCounter = 8,
    };

    XCDriverVarsDeviceLIJIS();
    ~XCDriverVarsDeviceLIJIS() override;

    // The standard variables, then the model's nine.
    bool createVariables() override;
    // Outputs and ST (2, 3): 0 and 1 as texts 607 and 608; RST (4): 0 and 1
    // as texts 24544 and 32180; every other code no enumeration and the
    // range 0 to the largest double.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

    // Code 2 becomes the state variable ST of a LIJIS RA (nothing when it
    // already is). The caller holds the driver's variable lock.
    void replaceMainOutputByState();
};
