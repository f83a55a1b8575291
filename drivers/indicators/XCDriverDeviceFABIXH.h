#pragma once

#include "drivers/indicators/XCDriverDeviceFABIX.h"

// The driver of the FABIX H indicator ("HIKIS-224"): a voltage, current or running-hours input.
class XCDriverDeviceFABIXH : public XCDriverDeviceFABIX {
public:
    XCDriverDeviceFABIXH();
    ~XCDriverDeviceFABIXH() override;

protected:
    void applyMeasureCode(uint16_t code) override;
};
