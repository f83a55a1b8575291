#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The type "JM", beside the TUMUD analyser: known by name, code and
// catalogue entry, but without a working driver. No object of this class is
// ever created: `create` answers no driver, so the second factory logs the
// type as not supported and a configuration element of it loads nothing.
class XCDriverDeviceJM : public XCDriverDevice {
public:
    ~XCDriverDeviceJM() override;

    // The creation the driver factories call for the type: no driver.
    static XCDriver* create();

protected:
    XCDriverDeviceJM();
};
