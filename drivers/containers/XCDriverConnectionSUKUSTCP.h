#pragma once

#include "drivers/containers/XCDriverConnectionOwnEthernet.h"

// The line "COM_SUKUSTCP" of a SUKUS meter's Ethernet module: polls the
// meter over Modbus/TCP and reads its network set-up from the module's input
// registers at unit 255 (address 0xF000, gateway 0xF010, netmask 0xF020,
// MAC 0xF030). A write gives the set-up to the module's MAC with the
// network text.
class XCDriverConnectionSUKUSTCP : public XCDriverConnectionOwnEthernet {
public:
    XCDriverConnectionSUKUSTCP();
    ~XCDriverConnectionSUKUSTCP() override;

    const wchar_t* getType() const override { return L"COM_SUKUSTCP"; }

    // "deviceCfg" with "address", "gateway" and "netmask"; 4100 at the
    // first read that fails (the document keeps what was read before it).
    int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlDocument* document) override;
    // Reads the MAC into "mac" of the root, then gives "address", "netmask"
    // and "gateway" of the root to it; 4100 without a root, without the
    // MAC or when the network text cannot be sent.
    int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                             XmlDocument* document) override;

protected:
    XCDriverContainer* ownContainer(XCDriver* target) const override;
};
