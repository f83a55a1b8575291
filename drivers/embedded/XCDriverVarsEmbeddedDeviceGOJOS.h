#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsEmbeddedDevice.h"

// The variable table of the host box ("GOJOSEMBEDDED", "GOJOSEMBEDDED_3G"):
// after the standard variables, the box's eight digital inputs DI1..DI8
// (codes 0-7), eight pulse counters C1..C8 (8-15, raw counts, stored under
// 1750-1757), their readings at the start and end of a period C1B..C8B
// (16-23) and C1E..C8E (24-31), eight flows F1..F8 (32-39), six digital
// outputs DO1..DO6 (40-45), six pulse outputs DOP1..DOP6 (46-51) and
// "SLAVES" (52).
class XCDriverVarsEmbeddedDeviceGOJOS : public XCDriverVarsEmbeddedDevice {
public:
    enum : uint32_t {
        kFirstInput = 0,
        kFirstCounter = 8,
        kFirstCounterBegin = 16,
        kFirstCounterEnd = 24,
        kFirstFlow = 32,
        kFirstOutput = 40,
        kFirstPulseOutput = 46,
        kSlaves = 52
    };
    enum : int32_t { kFirstCounterStoreCode = 1750, kCounterStoreType = 0x1000 };
    static const int kInputs = 8;
    static const int kCounters = 8;
    static const int kOutputs = 6;

    XCDriverVarsEmbeddedDeviceGOJOS();
    ~XCDriverVarsEmbeddedDeviceGOJOS() override;

    bool createVariables() override;
    // Inputs and outputs: {text 607 = 0, text 608 = 1}; pulse outputs:
    // {text 34205 = 1}; every other variable of the box: 0 to 4294967295.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
