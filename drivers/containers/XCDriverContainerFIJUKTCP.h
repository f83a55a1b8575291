#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "FIJUKTCP": a FIJUK analyser (variant 0) behind a UDP or Modbus/TCP line
// of its own ("type"), at 9600 baud on its serial side.
class XCDriverContainerFIJUKTCP : public XCDriverContainer {
public:
    XCDriverContainerFIJUKTCP();
    ~XCDriverContainerFIJUKTCP() override;

    const wchar_t* getType() const override { return L"FIJUKTCP"; }
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13; }
    bool canSetBaudRate() const override { return false; }

    // Appends "UDP" and "ModbusTCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
