#include "drivers/containers/XCDriverConnectionGUTILTCP.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "drivers/containers/XCDriverContainerGUTILTCP.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

std::atomic<int> g_gutilVerificationPort(502);

const int kGutilUnit = 1;
const int kGutilMac = 14067;
const int kGutilEthernet = 14250;
const int kGutilEthernetCount = 7;
const int kGutilWifi = 14257;
const int kGutilWifiCount = 33;
const int kGutilTextBytes = 32;
const int kGutilEthernetCoil = 3100;
const int kGutilWifiCoil = 3101;

void gutilPercent(XCHttpTaskProgress* progress, double value) {
    if (progress != nullptr)
        progress->setPercentDone(value);
}

// The bytes of a text field up to its first NUL (at most 32), from the
// registers that start at `first`.
std::string gutilFieldBytes(const XCModBusTransaction& answer, int first) {
    std::string out;
    for (int i = 0; i < kGutilTextBytes; ++i) {
        const int word = answer.getRegister(first + i / 2);
        const char c = static_cast<char>(i % 2 == 0 ? (word >> 8) & 0xFF : word & 0xFF);
        if (c == '\0')
            break;
        out.push_back(c);
    }
    return out;
}

XCWString gutilFieldText(const XCModBusTransaction& answer, int first) {
    XCWString out;
    utf8ToWide(out, XCString(gutilFieldBytes(answer, first).c_str()));
    return out;
}

// A text as the device keeps it: one byte per character, at most 32.
// False when a character does not fit one byte.
bool gutilTextBytes(const XCWString& text, std::string& out) {
    out.clear();
    for (int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.data()[i];
        if (static_cast<uint32_t>(c) > 0xFF)
            return false;
        if (static_cast<int>(out.size()) < kGutilTextBytes)
            out.push_back(static_cast<char>(c));
    }
    return true;
}

// A field of 32 bytes: the text, then NULs.
void gutilPutField(uint8_t* block, const std::string& bytes) {
    std::memset(block, 0, kGutilTextBytes);
    std::memcpy(block, bytes.data(),
                bytes.size() < size_t(kGutilTextBytes) ? bytes.size() : size_t(kGutilTextBytes));
}

bool gutilParseAddress(const XCWString& text, uint8_t* out) {
    XCString narrow;
    wideToUtf8(narrow, text);
    in_addr address;
    if (inet_pton(AF_INET, narrow.data(), &address) != 1)
        return false;
    std::memcpy(out, &address.s_addr, 4);
    return true;
}

bool gutilChanged(const XmlNode* block) {
    if (block == nullptr)
        return false;
    XCWString changed;
    block->getAttribute(changed, L"changed", L"F");
    return changed == XCWString(L"T");
}

XCWString gutilDefaultFlag(const XmlNode* block) {
    XCWString flag;
    block->getAttribute(flag, L"default", L"N");
    return flag;
}

// Coil ON, sent once; false unless the device confirms it. A device that
// refuses the coil (an exception answer) or does not answer has not gone
// back to its defaults, so the block must not be written as if it had.
bool gutilDefaultCoil(XCDriverConnection* bus, int coil) {
    XCModBusTransaction transaction;
    if (!transaction.buildWriteCoil(kGutilUnit, coil, true, 5))
        return false;
    bus->execute(&transaction, true);
    return transaction.getStatus() == XCDeviceTransaction::OK;
}

} // namespace

const wchar_t* const XCDriverConnectionGUTILTCP::kPasswordMask = L"********";

XCDriverConnectionGUTILTCP::XCDriverConnectionGUTILTCP() {}

XCDriverConnectionGUTILTCP::~XCDriverConnectionGUTILTCP() {}

void XCDriverConnectionGUTILTCP::setVerificationPort(int port) {
    g_gutilVerificationPort.store(port);
}

XCDriverContainer* XCDriverConnectionGUTILTCP::ownContainer(XCDriver* target) const {
    return dynamic_cast<XCDriverContainerGUTILTCP*>(target);
}

int XCDriverConnectionGUTILTCP::readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                    XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XCDriverConnection* bus = line != nullptr ? line : this;
    gutilPercent(progress, 0);
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* ethernet = root->addChild(L"EthernetConfig");
    XCModBusTransaction block;
    if (!readRegisters(block, bus, kGutilUnit, kGutilEthernet, kGutilEthernetCount, 3))
        return REQUEST_NO_ANSWER;
    gutilPercent(progress, 25);
    ethernet->setChildUnsigned(L"DHCP", static_cast<unsigned>(block.getRegister(kGutilEthernet)));
    ethernet->setChildText(L"address", dottedAddress(block.getRegister(14251), block.getRegister(14252)));
    ethernet->setChildText(L"netmask", dottedAddress(block.getRegister(14253), block.getRegister(14254)));
    ethernet->setChildText(L"gateway", dottedAddress(block.getRegister(14255), block.getRegister(14256)));
    gutilPercent(progress, 50);
    XmlNode* wifi = root->addChild(L"WifiConfig");
    XCModBusTransaction wireless;
    if (!readRegisters(wireless, bus, kGutilUnit, kGutilWifi, kGutilWifiCount, 3))
        return REQUEST_NO_ANSWER;
    wifi->setChildUnsigned(L"WiFi", static_cast<unsigned>(wireless.getRegister(kGutilWifi)));
    wifi->setChildText(L"SSID", gutilFieldText(wireless, kGutilWifi + 1));
    gutilPercent(progress, 75);
    // The password stays in the device: only whether it has one shows.
    const bool hasPassword = !gutilFieldBytes(wireless, kGutilWifi + 17).empty();
    wifi->setChildText(L"password", hasPassword ? kPasswordMask : L"");
    gutilPercent(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionGUTILTCP::writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                     XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    XCDriverConnection* bus = line != nullptr ? line : this;
    XmlNode* root = document->getRoot();
    XmlNode* wifi = root->findNode(L"WifiConfig");
    const XmlNode* ethernet = root->findNode(L"EthernetConfig");

    // Everything is checked before the first write.
    const bool writeWifi = gutilChanged(wifi);
    std::string ssid, password;
    bool keepPassword = false;
    XCWString wifiDefault;
    int wifiFlag = 0;
    if (writeWifi) {
        XCWString ssidText, passwordText;
        wifi->getChildText(ssidText, L"SSID", L"");
        wifi->getChildText(passwordText, L"password", L"");
        keepPassword = passwordText.isEmpty() || passwordText == XCWString(kPasswordMask);
        if (!gutilTextBytes(ssidText, ssid) || (!keepPassword && !gutilTextBytes(passwordText, password)))
            return REQUEST_NO_ANSWER;
        wifiFlag = wifi->getChildInt(L"WiFi", 0);
        wifiDefault = gutilDefaultFlag(wifi);
    }
    const bool writeEthernet = gutilChanged(ethernet);
    uint8_t ethernetBlock[2 * kGutilEthernetCount] = {};
    XCWString ethernetDefault, newAddress, netmask, gateway;
    int dhcp = 0;
    if (writeEthernet) {
        ethernet->getChildText(newAddress, L"address", L"");
        ethernet->getChildText(netmask, L"netmask", L"");
        ethernet->getChildText(gateway, L"gateway", L"");
        dhcp = ethernet->getChildInt(L"DHCP", 0);
        ethernetBlock[0] = static_cast<uint8_t>((dhcp >> 8) & 0xFF);
        ethernetBlock[1] = static_cast<uint8_t>(dhcp & 0xFF);
        if (!gutilParseAddress(newAddress, ethernetBlock + 2) ||
            !gutilParseAddress(netmask, ethernetBlock + 6) || !gutilParseAddress(gateway, ethernetBlock + 10))
            return REQUEST_NO_ANSWER;
        ethernetDefault = gutilDefaultFlag(ethernet);
    }

    gutilPercent(progress, 0);
    XCModBusTransaction macAnswer;
    if (!readRegisters(macAnswer, bus, kGutilUnit, kGutilMac, 3, 4))
        return REQUEST_NO_ANSWER;
    gutilPercent(progress, 25);
    uint8_t mac[6];
    for (int i = 0; i < 3; ++i) {
        const int word = macAnswer.getRegister(kGutilMac + i);
        mac[2 * i] = static_cast<uint8_t>(word >> 8);
        mac[2 * i + 1] = static_cast<uint8_t>(word & 0xFF);
    }
    XmlNode* ethernetNode = root->findNode(L"EthernetConfig");
    if (ethernetNode == nullptr)
        ethernetNode = root->addChild(L"EthernetConfig");
    ethernetNode->setChildText(L"mac", macText(mac));
    gutilPercent(progress, 50);

    if (writeWifi) {
        if (wifiDefault == XCWString(L"Y") && !gutilDefaultCoil(bus, kGutilWifiCoil))
            return 4096;
        if (keepPassword) {
            XCModBusTransaction current;
            if (!readRegisters(current, bus, kGutilUnit, kGutilWifi, kGutilWifiCount, 3))
                return REQUEST_NO_ANSWER;
            password = gutilFieldBytes(current, kGutilWifi + 17);
        }
        uint8_t block[2 * kGutilWifiCount];
        block[0] = static_cast<uint8_t>((wifiFlag >> 8) & 0xFF);
        block[1] = static_cast<uint8_t>(wifiFlag & 0xFF);
        gutilPutField(block + 2, ssid);
        gutilPutField(block + 2 + kGutilTextBytes, password);
        XCModBusTransaction write;
        if (!write.buildWriteRegisters(kGutilUnit, kGutilWifi, kGutilWifiCount, block, 16))
            return REQUEST_NO_ANSWER;
        bus->execute(&write, true);
        if (write.getStatus() != XCDeviceTransaction::OK)
            return REQUEST_NO_ANSWER;
        sleepMs(static_cast<uint32_t>(settleMs()));
        if (wifiFlag != 0 && wifiDefault == XCWString(L"N")) {
            XCModBusTransaction check;
            if (!readRegisters(check, bus, kGutilUnit, kGutilWifi, kGutilWifiCount, 3) ||
                gutilFieldBytes(check, kGutilWifi + 1) != ssid.substr(0, ssid.find('\0')) ||
                gutilFieldBytes(check, kGutilWifi + 17) != password.substr(0, password.find('\0')))
                return REQUEST_OTHER_DEVICE;
        }
    }
    sleepMs(static_cast<uint32_t>(settleMs()));
    gutilPercent(progress, 75);

    if (writeEthernet) {
        if (ethernetDefault == XCWString(L"Y") && !gutilDefaultCoil(bus, kGutilEthernetCoil))
            return 4096;
        XCModBusTransaction write;
        if (!write.buildWriteRegisters(kGutilUnit, kGutilEthernet, kGutilEthernetCount, ethernetBlock, 16))
            return REQUEST_NO_ANSWER;
        // The device takes its new address at once: no answer comes back.
        bus->execute(&write, false);
        // A line of its own for the new address, never started.
        XCDriverConnectionGUTILTCP verification;
        XmlDocument config;
        XmlNode* device = config.createRoot(L"conectionConfig")->addChild(L"device");
        device->setChildText(L"address", newAddress);
        device->setChildInt(L"socket", g_gutilVerificationPort.load());
        device->setChildInt(L"stNum", 1);
        verification.loadConfig(device);
        sleepMs(static_cast<uint32_t>(settleMs()));
        if (dhcp == 0 && ethernetDefault == XCWString(L"N")) {
            XCModBusTransaction check;
            if (!readRegisters(check, &verification, kGutilUnit, kGutilEthernet, kGutilEthernetCount, 3) ||
                !(dottedAddress(check.getRegister(14251), check.getRegister(14252)) == newAddress) ||
                !(dottedAddress(check.getRegister(14253), check.getRegister(14254)) == netmask) ||
                !(dottedAddress(check.getRegister(14255), check.getRegister(14256)) == gateway))
                return REQUEST_OTHER_DEVICE;
        }
    }
    sleepMs(static_cast<uint32_t>(settleMs()));
    gutilPercent(progress, 100);
    return REQUEST_DONE;
}
