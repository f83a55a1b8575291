#pragma once

#include <vector>

#include "drivers/framework/XCDriver.h"

// The type "NEHOK": known by name, code and catalogue entry, but without a
// working driver. No object of this class is ever created: `create` answers
// no driver, so a configuration element of the type loads nothing.
class XCDriverDeviceNEHOK : public XCDriver {
public:
    ~XCDriverDeviceNEHOK() override;

    // The creation the driver factories call for the type: no driver.
    static XCDriver* create();

    // The channel types a driver of the type may use: none. Adds nothing to
    // out and answers 0.
    static int getAllowedChannelTypes(std::vector<XCWString>& out);

protected:
    explicit XCDriverDeviceNEHOK(XCDriverVars* variables);
};
