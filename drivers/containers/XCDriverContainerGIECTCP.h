#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "GIECTCP": a user-defined IEC 870-5-102 meter behind a line of its own
// ("type").
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerGIECTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerGIECTCP(XCDriverDevice* model);
    ~XCDriverContainerGIECTCP() override;

    const wchar_t* getType() const override { return L"GIECTCP"; }
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "UDP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
