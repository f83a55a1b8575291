#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The type "ZMS", a variant of the ZM charge point that this program lists
// but does not poll: `create` answers no driver, so a configuration element
// of the type loads nothing and its siblings load as usual.
class XCDriverDeviceZMs : public XCDriverDevice {
public:
    ~XCDriverDeviceZMs() override;

    // The creation the driver factories call for the type: no driver.
    static XCDriver* create();

protected:
    XCDriverDeviceZMs();
};
