#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the TITO eight-channel relay. Per channel n (1 to
// 8): the leakage current AELIn (code n-1, stored), the state STn (n+7,
// forceable: 16 is the channel command), the second leakage current AELDn
// (n+15), the output DOn (n+23), the per-channel flag RFCn (n+31,
// forceable) and the trip events HSTn (n+39, history only: a trip current
// at the event's time); then the common output DO0 (48) and WM (49).
class XCDriverVarsDeviceTITO : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kLeakage = 0,
        kState = 8,
        kSecondLeakage = 16,
        kOutput = 24,
        kFlag = 32,
        kTrips = 40,
        kCommonOutput = 48,
        kWorkMode = 49,
    };

    XCDriverVarsDeviceTITO();
    ~XCDriverVarsDeviceTITO() override;

    // The standard variables, then the model's 50.
    bool createVariables() override;
    // For forcing (edit type 1): STn offers 16 (text 24544), RFCn 0 and 1
    // (texts 32179, 32180), any other code false. For showing: DOn and DO0
    // 0 and 1 (texts 607, 608), STn 0..3 (texts 32262..32265), AELIn and
    // AELDn the range 0 to the largest double, any other code false.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

protected:
    // The unit of the HSTn variables (0 none, 2 ampere).
    explicit XCDriverVarsDeviceTITO(int32_t tripUnit);

private:
    int32_t m_tripUnit;
};
