#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsTCPDevice.h"

// The variable table of the network pulse and I/O concentrator
// ("DAFARPLUS"): after the standard variables, 50 digital inputs DI1..DI50
// (codes 0-49), 50 pulse counters C1..C50 (50-99, raw counts, stored under
// 1750-1799), their readings at the start and end of a period C1B..C50B
// (100-149) and C1E..C50E (150-199), and 50 flows F1..F50 (200-249).
class XCDriverVarsTCPDeviceDAFARPLUS : public XCDriverVarsTCPDevice {
public:
    enum : uint32_t {
        kFirstInput = 0,
        kFirstCounter = 50,
        kFirstCounterBegin = 100,
        kFirstCounterEnd = 150,
        kFirstFlow = 200,
        kLastCode = 249
    };
    enum : int32_t { kFirstCounterStoreCode = 1750, kCounterStoreType = 0x1000 };
    static const int kInputs = 50;
    static const int kCounters = 50;

    XCDriverVarsTCPDeviceDAFARPLUS();
    ~XCDriverVarsTCPDeviceDAFARPLUS() override;

    bool createVariables() override;
    // Inputs: {text 607 = 0, text 608 = 1}; counters, their readings and
    // the flows: 0 to 4294967295.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
