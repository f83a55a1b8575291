#pragma once

#include "drivers/io_modules/XCDriverDevicePulseConcentrator.h"

// "VISALA", the 2-input pulse concentrator with 2 digital outputs and 4 analog inputs.
class XCDriverDeviceVISALA : public XCDriverDevicePulseConcentrator {
public:
    XCDriverDeviceVISALA() : XCDriverDevicePulseConcentrator(VISALA) {}
    const wchar_t* getType() const override { return L"VISALA"; }
};
