#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the pulse-reading energy meter "BEVUX": after the
// standard variables, CT1 (code 0, counter 1 as read, stored under 1),
// CT1INC (1, CT1's increment from one stored record to the next, history
// only) and CT2 (2, counter 2 over the configured divisor, stored under 2;
// its description and unit come from the configuration).
class XCDriverVarsDeviceBevux : public XCDriverVarsDevice {
public:
    enum : uint32_t { kCT1 = 0, kCT1INC = 1, kCT2 = 2 };

    XCDriverVarsDeviceBevux();
    ~XCDriverVarsDeviceBevux() override;

    bool createVariables() override;
};
