#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "ZADIXTCP": a ZADIX analyser behind a line of its own ("type").
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerZADIXTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerZADIXTCP(XCDriverDevice* model);
    ~XCDriverContainerZADIXTCP() override;

    const wchar_t* getType() const override { return L"ZADIXTCP"; }
    // The model's own speeds.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "ModbusTCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
