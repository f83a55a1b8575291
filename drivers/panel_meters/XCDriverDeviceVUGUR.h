#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The types "VUGUR", "DENUN": known by name, code and catalogue entry, but without a
// working driver. No object of this class is ever created: `create` answers
// no driver, so a configuration element of the types loads nothing.
class XCDriverDeviceVUGUR : public XCDriverDevice {
public:
    ~XCDriverDeviceVUGUR() override;

    // The creation the driver factories call for the types: no driver.
    static XCDriver* create();

protected:
    explicit XCDriverDeviceVUGUR(XCDriverVars* variables);
};
