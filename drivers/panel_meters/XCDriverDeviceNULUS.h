#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The types "LIDUX", "NULUS": known by name, code and catalogue entry, but without a
// working driver. No object of this class is ever created: `create` answers
// no driver, so a configuration element of the types loads nothing.
class XCDriverDeviceNULUS : public XCDriverDevice {
public:
    ~XCDriverDeviceNULUS() override;

    // The creation the driver factories call for the types: no driver.
    static XCDriver* create();

protected:
    explicit XCDriverDeviceNULUS(XCDriverVars* variables);
};
