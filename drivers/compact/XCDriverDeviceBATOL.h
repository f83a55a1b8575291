#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The BATOL compact analyser (type "BATOL") as the other layers know it: a
// device of its own class over the model's variable table. It does not talk
// to the analyser yet (identification answers false and the factories do
// not create it); the model's polling comes with its driver.
class XCDriverDeviceBATOL : public XCDriverDevice {
public:
    XCDriverDeviceBATOL();
    ~XCDriverDeviceBATOL() override;

    const wchar_t* getType() const override { return L"BATOL"; }
    bool identify(XCDriverConnection* line, bool presenceOnly) override { return false; }
    bool canSetBaudRate() const override { return false; }
};
