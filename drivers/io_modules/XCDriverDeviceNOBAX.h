/*
 * Selects the NOBAX model of the shared concentrator driver, which holds the polling,
 * configuration and request code.
 */
#pragma once

#include "drivers/io_modules/XCDriverDevicePulseConcentrator.h"

// "NOBAX", the 24-input pulse concentrator.
class XCDriverDeviceNOBAX : public XCDriverDevicePulseConcentrator {
public:
    XCDriverDeviceNOBAX() : XCDriverDevicePulseConcentrator(NOBAX) {}
    const wchar_t* getType() const override { return L"NOBAX"; }
};
