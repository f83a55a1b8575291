#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "BABATCP": a BABA analyser behind a UDP or Modbus/TCP line of its own
// ("type"), at 9600 baud on its serial side.
class XCDriverContainerBABATCP : public XCDriverContainer {
public:
    XCDriverContainerBABATCP();
    ~XCDriverContainerBABATCP() override;

    const wchar_t* getType() const override { return L"BABATCP"; }
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13; }
    bool canSetBaudRate() const override { return false; }

    // Appends "UDP" and "ModbusTCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
