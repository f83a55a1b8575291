#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The parking sensor model "KF". The device factory knows its type but
// makes no driver of it; the class marks the drivers that the system
// service's busy-places table lists (a type test). Its poll step, type and
// identification stay abstract.
class XCDriverDeviceKF : public XCDriverDevice {
public:
    ~XCDriverDeviceKF() override;
    bool isParkingSensor() const override { return true; }

protected:
    // With the plain variable table.
    XCDriverDeviceKF();
    // With a table of the subclass's own.
    explicit XCDriverDeviceKF(XCDriverVars* variables);
};
