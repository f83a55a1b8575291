#pragma once

#include "drivers/tcp/XCDriverTCPDevice.h"

// The type "DAFAR" is known (catalogue, variable table) but has no driver of
// its own in this system: the class keeps the base's poll step, type,
// identification and speed operations open, so none is ever made and its
// factory answers null.
class XCDriverTCPDeviceDAFAR : public XCDriverTCPDevice {
public:
    ~XCDriverTCPDeviceDAFAR() override;
    // The factory's answer for the type: none.
    static XCDriver* create() { return nullptr; }

protected:
    XCDriverTCPDeviceDAFAR();
};
