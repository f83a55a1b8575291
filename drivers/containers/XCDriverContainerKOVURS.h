#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "KOVURS": a KOVU billing meter on a serial line ("type").
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerKOVURS : public XCDriverContainer {
public:
    explicit XCDriverContainerKOVURS(XCDriverDevice* model);
    ~XCDriverContainerKOVURS() override;

    const wchar_t* getType() const override { return L"KOVURS"; }
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "RS"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
