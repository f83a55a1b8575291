#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the JATE energy meter with tariffs, pulse inputs and
// outputs: six energy registers (active, capacitive and inductive, both
// directions), each as a total and three tariffs (stored) with their
// readings at the beginning and the end of each record period; the partial
// counters, the active tariff, two forceable outputs, two inputs and the
// two pulse counters. Plain codes 0 to 88.
class XCDriverVarsDeviceJATE : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodePartial = 72,
        kCodeActiveTariff = 78,
        kCodeDO1 = 79,
        kCodeDI1 = 81,
        kCodeC1 = 83,
        kCodeLast = 88
    };

    XCDriverVarsDeviceJATE();
    ~XCDriverVarsDeviceJATE() override;

    bool createVariables() override;
    // The outputs and inputs choose between off and on; every other code
    // takes any value from 0.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
