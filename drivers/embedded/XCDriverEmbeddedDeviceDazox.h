#pragma once

#include "drivers/embedded/XCDriverEmbeddedDevice.h"

// The type "DAZOXEMBEDDED": a known embedded box without a driver of this build. No
// object of the class is made: `create` answers no driver, so a
// configuration element of the type loads nothing and reports no error.
class XCDriverEmbeddedDeviceDazox : public XCDriverEmbeddedDevice {
public:
    ~XCDriverEmbeddedDeviceDazox() override;

    // The creation the first-level factory calls for the type: no driver.
    static XCDriver* create();

protected:
    XCDriverEmbeddedDeviceDazox();
};
