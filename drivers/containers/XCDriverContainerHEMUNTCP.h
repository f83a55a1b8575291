#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "HEMUNTCP" or "ZESULTCP": a HEMUN billing meter (variant 0) or its ZESUL
// variant (1) behind a line of its own ("type").
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerHEMUNTCP : public XCDriverContainer {
public:
    XCDriverContainerHEMUNTCP(int variant, XCDriverDevice* model);
    ~XCDriverContainerHEMUNTCP() override;

    const wchar_t* getType() const override { return variant != 0 ? L"ZESULTCP" : L"HEMUNTCP"; }
    int getVariant() const { return variant; }
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "UDP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);

private:
    int variant;
};
