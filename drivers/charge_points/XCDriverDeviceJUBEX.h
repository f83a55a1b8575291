#pragma once

#include <cstdint>

#include "drivers/embedded/XCDriverEmbeddedDevice.h"

// The type "JUBEX": a charge point known to the factories by its type,
// for which this program creates no driver (`create` answers none, so a
// configuration element of the type loads nothing and its siblings load as
// usual). The class stands on the host-box base without a type of its own.
class XCDriverDeviceJUBEX : public XCDriverEmbeddedDevice {
public:
    ~XCDriverDeviceJUBEX() override;

    // The creation the driver factories call for the type: no driver.
    static XCDriver* create();
    // Serial numbers of the device kind: 906,000,000 to 906,999,999.
    static bool isJubexSerial(uint32_t serial);

protected:
    // With a plain variable table.
    XCDriverDeviceJUBEX();
};
