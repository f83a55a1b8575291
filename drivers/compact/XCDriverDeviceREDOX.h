#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The REDOX compact panel analyser (type "REDOX") as the other layers know
// it: a device of its own class over the model's variable table. It does not
// talk to the analyser yet (identification answers false and the factories
// do not create it); the model's polling comes with its driver.
class XCDriverDeviceREDOX : public XCDriverDevice {
public:
    XCDriverDeviceREDOX();
    ~XCDriverDeviceREDOX() override;

    const wchar_t* getType() const override { return L"REDOX"; }
    bool identify(XCDriverConnection* line, bool presenceOnly) override { return false; }
    bool canSetBaudRate() const override { return false; }
};
