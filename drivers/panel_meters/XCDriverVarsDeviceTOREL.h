#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the TOREL energy meter with pulse outputs: the
// active, capacitive and inductive energy of both directions (stored), their
// partial counters, their readings at the beginning and the end of each
// record period, and the two forceable outputs. Plain codes 0 to 25.
class XCDriverVarsDeviceTOREL : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kCodeAE = 0,
        kCodePartial = 6,
        kCodeBegin = 12,
        kCodeEnd = 18,
        kCodeDO1 = 24,
        kCodeLast = 25
    };

    XCDriverVarsDeviceTOREL();
    ~XCDriverVarsDeviceTOREL() override;

    bool createVariables() override;
    // The outputs choose between off and on; every other code takes any
    // value from 0.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
