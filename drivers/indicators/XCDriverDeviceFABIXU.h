#pragma once

#include "drivers/indicators/XCDriverDeviceFABIX.h"

// The driver of the FABIX U indicator ("HIKIS-424"): resistance thermometers,
// thermocouples, resistance, voltage, current or running hours; only the
// readings of the input kind it is set to are read, and its records go to
// TVV files.
class XCDriverDeviceFABIXU : public XCDriverDeviceFABIX {
public:
    XCDriverDeviceFABIXU();
    ~XCDriverDeviceFABIXU() override;

protected:
    void applyMeasureCode(uint16_t code) override;
};
