#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the pulse concentrator "NOBAX": after the standard
// variables, 24 digital inputs DI1..DI24 (codes 0-23), 24 pulse counters
// C1..C24 (24-47, raw counts stored under 1750-1773), their readings at the
// start and end of a period C1B..C24B (48-71) and C1E..C24E (72-95), and 24
// flows F1..F24 (96-119).
class XCDriverVarsDeviceNOBAX : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kFirstInput = 0,
        kFirstCounter = 24,
        kFirstCounterBegin = 48,
        kFirstCounterEnd = 72,
        kFirstFlow = 96,
        kLastCode = 119
    };
    enum : int32_t { kFirstCounterStoreCode = 1750, kCounterStoreType = 0x1000 };
    static const int kInputs = 24;
    static const int kCounters = 24;

    XCDriverVarsDeviceNOBAX();
    ~XCDriverVarsDeviceNOBAX() override;

    bool createVariables() override;
    // Inputs and outputs: {text 607 = 0, text 608 = 1}; pulse commands: {text
    // 34205 = 1}; every other code of the model: 0 to 4294967295.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
