#pragma once

#include "drivers/io_modules/XCDriverDevicePulseConcentrator.h"

// "VISAL", the 4-input pulse concentrator with 4 digital outputs.
class XCDriverDeviceVISAL : public XCDriverDevicePulseConcentrator {
public:
    XCDriverDeviceVISAL() : XCDriverDevicePulseConcentrator(VISAL) {}
    const wchar_t* getType() const override { return L"VISAL"; }
    // The version text of the last identification (a copy per thread).
    const wchar_t* getEmptyText() const override;
};
