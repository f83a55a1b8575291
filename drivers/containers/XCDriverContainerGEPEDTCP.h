#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "RUMINTCP" or "VEVITCP": a GEPED power-quality analyser, RUMIN (variant 0)
// or VEVI (1), on a TCP line; "type" must be "TCP".
//
// The model's driver is handed in by the maker of the container (the
// registration, once the model is part of the build).
class XCDriverContainerGEPEDTCP : public XCDriverContainer {
public:
    XCDriverContainerGEPEDTCP(int variant, XCDriverDevice* model);
    ~XCDriverContainerGEPEDTCP() override;

    const wchar_t* getType() const override { return variant != 0 ? L"VEVITCP" : L"RUMINTCP"; }
    int getVariant() const { return variant; }
    // A "type" other than "TCP": 0, the previous line kept.
    int loadConfig(const XmlNode* element) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "TCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);

private:
    int variant;
};
