#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The type "REJES": known by name, code and catalogue entry, but without a
// working driver. No object of this class is ever created: `create` answers
// no driver, so a configuration element of the type loads nothing.
class XCDriverDeviceREJES : public XCDriverDevice {
public:
    ~XCDriverDeviceREJES() override;

    // The creation the driver factories call for the type: no driver.
    static XCDriver* create();

protected:
    explicit XCDriverDeviceREJES(XCDriverVars* variables);
};
