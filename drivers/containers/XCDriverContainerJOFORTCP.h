#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "JOFORTCP": a JOFOR filter behind its own Modbus/TCP line.
class XCDriverContainerJOFORTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerJOFORTCP(XCDriverDevice* device);
    ~XCDriverContainerJOFORTCP() override;

    const wchar_t* getType() const override { return L"JOFORTCP"; }
    // The filter's own speeds.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "ModbusTCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
