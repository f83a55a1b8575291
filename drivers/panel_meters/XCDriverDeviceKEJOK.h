#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The type "KEJOK": known by name, code and catalogue entry, but without a
// working driver. No object of this class is ever created: `create` answers
// no driver, so a configuration element of the type loads nothing.
class XCDriverDeviceKEJOK : public XCDriverDevice {
public:
    ~XCDriverDeviceKEJOK() override;

    // The creation the driver factories call for the type: no driver.
    static XCDriver* create();

protected:
    explicit XCDriverDeviceKEJOK(XCDriverVars* variables);
};
