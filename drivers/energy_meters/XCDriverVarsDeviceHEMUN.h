#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "HEMUN", "HEMUNRS", "HEMUNTCP",
// "ZESUL", "ZESULRS" and "ZESULTCP" (energy meter family): the phase and
// total instantaneous values of both directions (codes 0..43), the energy
// totals with their period readings (44..61), the per-contract energies and
// outputs (62..245) and the billing part of BillingMeterTable (246..1077),
// both as the KOVU table's 43 codes lower, then the digital inputs, the
// counters and the values read over IEC (1078..1128).
//
// Created disabled: the IEC values, tariffs 7 to 9 of every contract
// family, and tariffs 1 to 6 of the export energies of contracts 1 and 2
// and of the import energies of contract 3.
class XCDriverVarsDeviceHEMUN : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kFirstContractEnergy = 62,
        kDO1 = 242,
        kFirstBilling = 246,
        kDI1 = 1078,
        kC1 = 1082,
        kFirstIec = 1086,
        kLastIec = 1128
    };

    XCDriverVarsDeviceHEMUN();
    ~XCDriverVarsDeviceHEMUN() override;

    bool createVariables() override;
    // As the KOVU table: DO1..DO4 enumerate 607 and 608.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
