#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "RITAL", "BINAN", "JIHUK", "FUZA"
// and "LUPUD" (energy meter family), one variant number per type: 0 to 4 in
// that order. Variant 0 is the single-phase meter (phase 1 and the total);
// the others are three-phase meters. Every variant has the two-tariff
// energies, partial energies, cost and CO2 with their rates, two pulse
// counters, one digital input with its mode and the RESET command.
class XCDriverVarsDeviceSUKUS : public XCDriverVarsDevice {
public:
    explicit XCDriverVarsDeviceSUKUS(int32_t variant);
    ~XCDriverVarsDeviceSUKUS() override;

    int32_t getVariant() const { return m_variant; }

    bool createVariables() override;
    // 0 to DBL_MAX; the digital input chooses between "1" (0) and "2" (1).
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

private:
    int32_t m_variant;
};
