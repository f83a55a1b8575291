#pragma once

#include "drivers/containers/XCDriverConnectionOwnEthernet.h"

// The line "COM_GUTILTCP" of the GUTIL analyser's network interface
// (Ethernet and Wi-Fi): polls the analyser over Modbus/TCP and reads and
// writes the interface's set-up in the analyser's own registers at unit 1:
// the Ethernet block 14250-14256 (DHCP, address, netmask, gateway), the
// Wi-Fi block 14257-14289 (flag, SSID and password in 32 bytes each), the
// MAC in the input registers 14067-14069 and the factory-default coils 3100
// (Ethernet) and 3101 (Wi-Fi).
//
// The Wi-Fi password never leaves the device: the read answer shows a mask
// in its place, and a write that carries the mask or nothing keeps the
// device's password. SSID and password are bytes on the device, so a text
// with a character that does not fit one byte is refused before anything is
// written.
class XCDriverConnectionGUTILTCP : public XCDriverConnectionOwnEthernet {
public:
    // What the read answer shows for a password the device holds.
    static const wchar_t* const kPasswordMask;

    XCDriverConnectionGUTILTCP();
    ~XCDriverConnectionGUTILTCP() override;

    const wchar_t* getType() const override { return L"COM_GUTILTCP"; }

    // "deviceCfg" with "EthernetConfig" (DHCP, address, netmask, gateway)
    // and "WifiConfig" (WiFi, SSID, password masked); 4100 at the first
    // read that fails.
    int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlDocument* document) override;
    // Writes the blocks whose "changed" is "T" (after their default coil
    // when "default" is "Y") and, with "default" "N", reads them back: 4104
    // when they differ, 4096 when a coil write is refused, 4100 without a
    // root, the MAC, an answer to the Wi-Fi write, or with a text or address
    // that does not fit its registers.
    int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                             XmlDocument* document) override;

    // The port the Ethernet verification reads at the new address (502;
    // tests point it at their peer).
    static void setVerificationPort(int port);

protected:
    XCDriverContainer* ownContainer(XCDriver* target) const override;
};
