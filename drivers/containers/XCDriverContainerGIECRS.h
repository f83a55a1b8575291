#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "GIECRS": a user-defined IEC 870-5-102 meter on a serial line ("type").
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerGIECRS : public XCDriverContainer {
public:
    explicit XCDriverContainerGIECRS(XCDriverDevice* model);
    ~XCDriverContainerGIECRS() override;

    const wchar_t* getType() const override { return L"GIECRS"; }
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "RS"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
