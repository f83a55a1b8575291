#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the pulse concentrator "VISAL": after the standard
// variables, DI1..DI4 (codes 0-3), C1..C4 (4-7, stored under 1750-1753),
// C1B..C4B (8-11), C1E..C4E (12-15), F1..F4 (16-19), digital outputs
// DO1..DO4 (20-23) and their pulse commands DOP1..DOP4 (24-27).
class XCDriverVarsDeviceVISAL : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kFirstInput = 0,
        kFirstCounter = 4,
        kFirstCounterBegin = 8,
        kFirstCounterEnd = 12,
        kFirstFlow = 16,
        kFirstOutput = 20,
        kFirstPulse = 24,
        kLastCode = 27
    };
    enum : int32_t { kFirstCounterStoreCode = 1750, kCounterStoreType = 0x1000 };
    static const int kInputs = 4;
    static const int kCounters = 4;
    static const int kOutputs = 4;

    XCDriverVarsDeviceVISAL();
    ~XCDriverVarsDeviceVISAL() override;

    bool createVariables() override;
    // Inputs and outputs: {text 607 = 0, text 608 = 1}; pulse commands: {text
    // 34205 = 1}; every other code of the model: 0 to 4294967295.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
