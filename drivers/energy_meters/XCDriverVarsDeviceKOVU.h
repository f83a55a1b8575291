#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "KOVU", "KOVURS" and "KOVUTCP"
// (energy meter family): the instantaneous values (codes 0..32), the phase
// and total energies with their period-first and period-last readings
// (33..104), the per-contract energies and the digital outputs (105..288),
// then the billing part of BillingMeterTable from TC1 (289) to the clock
// (1115..1120). Every variable is enabled.
class XCDriverVarsDeviceKOVU : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kVI1 = 0,
        kVI12 = 4,
        kAI1 = 8,
        kVAI1 = 12,
        kAPI1 = 16,
        kCPI1 = 20,
        kIPI1 = 24,
        kPFI1 = 28,
        kHZI = 32,
        kAE1 = 33, // AE1..AE, NAE1..NAE, IE1Q1..IE1Q, CE2Q1.., IE3Q1.., CE4Q1..CE4Q
        kFirstContractEnergy = 105,
        kDO1 = 285,
        kFirstBilling = 289,
        kTC1 = 289,
        kQuad = 292,
        kFirstContractedPower = 1061,
        kYear = 1115,
        kSecond = 1120
    };

    XCDriverVarsDeviceKOVU();
    ~XCDriverVarsDeviceKOVU() override;

    bool createVariables() override;
    // No enumeration but for DO1..DO4 (607 off, 608 on); a free range
    // from 0 to DBL_MAX for every other code.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
