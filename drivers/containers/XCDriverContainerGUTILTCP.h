#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "LIZOTCP": the GUTIL analyser (variant 1) with its network interface, on
// the interface's own line (COM_GUTILTCP, "type" not read).
//
// The analyser's driver is handed in by the maker of the container (the
// registration, once the analyser's model is part of the build).
class XCDriverContainerGUTILTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerGUTILTCP(XCDriverDevice* analyser);
    ~XCDriverContainerGUTILTCP() override;

    const wchar_t* getType() const override { return L"LIZOTCP"; }
    // The interface's line, loaded from the element; the analyser from a
    // copy of it.
    int loadConfig(const XmlNode* element) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "ModbusTCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
