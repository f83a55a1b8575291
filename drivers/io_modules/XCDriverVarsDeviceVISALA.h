#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the pulse concentrator "VISALA", whose records go
// to TVF files (store types are field types): after the standard variables,
// DI1, DI2 (codes 0-1), C1, C2 (2-3, unsigned 32-bit fields 1750-1751),
// C1B, C2B (4-5), C1E, C2E (6-7), F1, F2 (8-9), DO1, DO2 (10-11), DOP1,
// DOP2 (12-13) and the analog inputs AI1..AI4 (14-17, 8-byte floating
// fields 1788-1791).
class XCDriverVarsDeviceVISALA : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kFirstInput = 0,
        kFirstCounter = 2,
        kFirstCounterBegin = 4,
        kFirstCounterEnd = 6,
        kFirstFlow = 8,
        kFirstOutput = 10,
        kFirstPulse = 12,
        kFirstAnalog = 14,
        kLastCode = 17
    };
    enum : int32_t {
        kFirstCounterStoreCode = 1750,
        kCounterStoreType = -2,
        kFirstAnalogStoreCode = 1788,
        kAnalogStoreType = -8
    };
    static const int kInputs = 2;
    static const int kCounters = 2;
    static const int kOutputs = 2;
    static const int kAnalogs = 4;

    XCDriverVarsDeviceVISALA();
    ~XCDriverVarsDeviceVISALA() override;

    bool createVariables() override;
    // Inputs and outputs: {text 607 = 0, text 608 = 1}; pulse commands: {text
    // 34205 = 1}; every other code of the model: 0 to 4294967295.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
