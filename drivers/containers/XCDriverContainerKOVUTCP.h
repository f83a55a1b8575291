#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "KOVUTCP": a KOVU billing meter behind a line of its own ("type").
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerKOVUTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerKOVUTCP(XCDriverDevice* model);
    ~XCDriverContainerKOVUTCP() override;

    const wchar_t* getType() const override { return L"KOVUTCP"; }
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "UDP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
