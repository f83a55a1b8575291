#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the pulse concentrator "SAKAS": after the standard
// variables, 25 digital inputs DI1..DI25 (codes 0-24), 25 pulse counters
// C1..C25 (25-49, stored under 1750-1774), C1B..C25B (50-74), C1E..C25E
// (75-99), 25 time counters CT1..CT25 (100-124, stored under 1775-1799),
// CT1B..CT25B (125-149), CT1E..CT25E (150-174) and 25 flows F1..F25
// (175-199).
class XCDriverVarsDeviceSAKAS : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kFirstInput = 0,
        kFirstCounter = 25,
        kFirstCounterBegin = 50,
        kFirstCounterEnd = 75,
        kFirstTimeCounter = 100,
        kFirstTimeCounterBegin = 125,
        kFirstTimeCounterEnd = 150,
        kFirstFlow = 175,
        kLastCode = 199
    };
    enum : int32_t {
        kFirstCounterStoreCode = 1750,
        kFirstTimeCounterStoreCode = 1775,
        kCounterStoreType = 0x1000
    };
    static const int kInputs = 25;
    static const int kCounters = 25;

    XCDriverVarsDeviceSAKAS();
    ~XCDriverVarsDeviceSAKAS() override;

    bool createVariables() override;
    // Inputs and outputs: {text 607 = 0, text 608 = 1}; pulse commands: {text
    // 34205 = 1}; every other code of the model: 0 to 4294967295.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
