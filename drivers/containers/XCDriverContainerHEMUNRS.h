#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "HEMUNRS" or "ZESULRS": a HEMUN billing meter (variant 0) or its ZESUL
// variant (1) on a serial line ("type").
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerHEMUNRS : public XCDriverContainer {
public:
    XCDriverContainerHEMUNRS(int variant, XCDriverDevice* model);
    ~XCDriverContainerHEMUNRS() override;

    const wchar_t* getType() const override { return variant != 0 ? L"ZESULRS" : L"HEMUNRS"; }
    int getVariant() const { return variant; }
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "RS"; 1.
    static int getLineTypes(std::vector<XCWString>& out);

private:
    int variant;
};
