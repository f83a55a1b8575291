#pragma once

#include "drivers/containers/XCDriverContainer.h"

// "RITALTCP", "BINANTCP" and "JIHUKTCP": a SUKUS meter with its Ethernet
// module, on the module's own line (COM_SUKUSTCP, "type" not read). The
// type name follows the meter's: "RITAL" gives "RITALTCP", "BINAN"
// "BINANTCP", any other "JIHUKTCP".
//
// The meter's driver is handed in by the maker of the container (the
// registration, once the meter's model is part of the build).
class XCDriverContainerSUKUSTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerSUKUSTCP(XCDriverDevice* meter);
    ~XCDriverContainerSUKUSTCP() override;

    const wchar_t* getType() const override;
    // The module's line, loaded from the element; the meter from a copy of
    // it.
    int loadConfig(const XmlNode* element) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Appends "ModbusTCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);
};
