#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The type "ZELLAMPMANAGER": known by name, code and catalogue entry, but without a
// working driver. No object of this class is ever created: `create` answers
// no driver, so a configuration element of the type loads nothing.
//
// Its model is polled over HTTP; until the base of the HTTP-polled devices
// exists it stands on the device driver base, whose interface it keeps.
class XCDriverDeviceZelLampManager : public XCDriverDevice {
public:
    ~XCDriverDeviceZelLampManager() override;

    // The creation the driver factories call for the type: no driver.
    static XCDriver* create();

protected:
    explicit XCDriverDeviceZelLampManager(XCDriverVars* variables);
};
