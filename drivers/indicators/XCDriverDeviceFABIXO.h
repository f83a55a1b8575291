#pragma once

#include "drivers/indicators/XCDriverDeviceFABIX.h"

// The driver of the FABIX O indicator ("HIKIS-124"): a counter, frequency, tachometer,
// period or encoder input with an auxiliary input and two counters.
class XCDriverDeviceFABIXO : public XCDriverDeviceFABIX {
public:
    XCDriverDeviceFABIXO();
    ~XCDriverDeviceFABIXO() override;

protected:
    void applyMeasureCode(uint16_t code) override;
};
