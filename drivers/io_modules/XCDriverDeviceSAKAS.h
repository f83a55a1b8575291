#pragma once

#include "drivers/io_modules/XCDriverDevicePulseConcentrator.h"

// "SAKAS", the 25-input pulse concentrator with time counters.
class XCDriverDeviceSAKAS : public XCDriverDevicePulseConcentrator {
public:
    XCDriverDeviceSAKAS() : XCDriverDevicePulseConcentrator(SAKAS) {}
    const wchar_t* getType() const override { return L"SAKAS"; }
};
