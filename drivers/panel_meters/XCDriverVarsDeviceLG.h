#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the LG single-phase energy and power meter: voltage,
// current, active power and frequency with their maxima, the active energy
// (stored) with its partial counter and its readings at the beginning and
// the end of each record period, and one forceable output. Plain codes 0 to
// 12.
class XCDriverVarsDeviceLG : public XCDriverVarsDevice {
public:
    enum : uint32_t { kCodeAE = 8, kCodePAE = 9, kCodeDO1 = 12 };

    XCDriverVarsDeviceLG();
    ~XCDriverVarsDeviceLG() override;

    bool createVariables() override;
    // The output chooses between off and on; every other code takes any
    // value from 0.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
