#include "drivers/framework/XCDriverConnectionBaseLELUN.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <arpa/inet.h>

#include "drivers/lines/converters/XCLELUN.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "http/wire/arpEntries.h"

XCDriverConnectionBaseLELUN::XCDriverConnectionBaseLELUN(XCDriverConnectionGenericBase* inner)
    : XCDriverConnectionBase(inner), m_socket(0), m_socketCfg(0) {}

int XCDriverConnectionBaseLELUN::loadConfig(const XmlNode* element) {
    if (!XCDriverConnection::loadConfig(element))
        return 0;
    element->getChildTextUtf8(m_address, L"address", "");
    m_socket = element->getChildInt(L"socket", 0);
    m_socketCfg = element->getChildInt(L"socketCfg", 0);
    return XCDriverConnectionBase::loadConfig(element);
}

int XCDriverConnectionBaseLELUN::saveConfig(XmlNode* element) const {
    element->setChildTextUtf8(L"address", m_address);
    element->setChildInt(L"socket", m_socket);
    element->setChildInt(L"socketCfg", m_socketCfg);
    return XCDriverConnectionBase::saveConfig(element);
}

bool XCDriverConnectionBaseLELUN::matchesConfig(const XmlNode* element, bool compareType) const {
    XCString address;
    element->getChildTextUtf8(address, L"address", "");
    return address == m_address && element->getChildInt(L"socket", 0) == m_socket &&
           XCDriverConnectionBase::matchesConfig(element, compareType);
}

// ------------------------------------------------- converter set-up requests

namespace {

std::atomic<int> g_lelunLineTimeoutMs(1500);

const int kLelunAttempts = 3;
const double kLelunAttemptPercent = 33.333333333333336;

void lelunProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

// The request document's "deviceCfg" answer made from the record.
void answerLelunRecord(XmlDocument* document, const LelunSetupRecord& record) {
    if (document == nullptr)
        return;
    document->clear();
    XCLELUN::writeElement(record, document->createRoot(L"deviceCfg"));
}

// Reads the text of a child of the root as narrow text; empty when absent.
std::string lelunRequestText(const XmlNode* root, const wchar_t* name) {
    XCString value;
    root->getChildTextUtf8(value, name, "");
    return value.data() != nullptr ? value.data() : "";
}

} // namespace

void XCDriverConnectionBaseLELUN::setConverterTimeoutMs(int ms) {
    g_lelunLineTimeoutMs.store(ms);
}

int XCDriverConnectionBaseLELUN::converterTimeoutMs() {
    return g_lelunLineTimeoutMs.load();
}

int XCDriverConnectionBaseLELUN::requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                  XmlDocument* document) {
    return readConverterConfig(line, progress, document);
}

int XCDriverConnectionBaseLELUN::readConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                     XmlDocument* document) {
    XCLELUN client;
    client.setTarget(m_address.data(), m_socketCfg);
    lelunProgress(progress, 0);
    for (int attempt = 1; attempt <= kLelunAttempts; ++attempt) {
        LelunSetupRecord record;
        if (client.readSetup(record, converterTimeoutMs())) {
            answerLelunRecord(document, record);
            return REQUEST_DONE;
        }
        lelunProgress(progress, attempt * kLelunAttemptPercent);
    }
    return REQUEST_NO_ANSWER;
}

bool XCDriverConnectionBaseLELUN::writeLelunRecord(XCLELUN& client, const LelunSetupRecord& record) {
    const wchar_t* type = getType();
    if (type != nullptr && std::wcscmp(type, L"COM_MBTCP") == 0)
        return client.updateSetup(record, converterTimeoutMs());
    return client.writeSetup(record, converterTimeoutMs());
}

int XCDriverConnectionBaseLELUN::writeConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                      XmlDocument* document) {
    // Without a set-up to write there is nothing to send.
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    LelunSetupRecord record;
    XCLELUN::readElement(root, record);
    XCLELUN client;
    client.setTarget(m_address.data(), m_socketCfg);
    lelunProgress(progress, 0);
    for (int attempt = 1; attempt <= kLelunAttempts; ++attempt) {
        if (writeLelunRecord(client, record))
            return REQUEST_DONE;
        lelunProgress(progress, attempt * kLelunAttemptPercent);
    }
    return REQUEST_NO_ANSWER;
}

int XCDriverConnectionBaseLELUN::writeConverterNetwork(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                       XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    lelunProgress(progress, 0);
    // The address and the MAC go into an ARP entry of the host: only a
    // dotted IPv4 address and six hexadecimal pairs are accepted.
    const std::string addressText = lelunRequestText(root, L"address");
    const std::string macText = lelunRequestText(root, L"mac");
    char mac[18];
    in_addr address;
    if (!isDottedIpv4(addressText.c_str()) || !normaliseMacText(macText.c_str(), mac) ||
        inet_aton(addressText.c_str(), &address) == 0)
        return REQUEST_NO_ANSWER;
    uint8_t macBytes[6];
    for (int i = 0; i < 6; ++i)
        macBytes[i] = static_cast<uint8_t>(std::strtoul(std::string(mac + 3 * i, 2).c_str(), nullptr, 16));
    XCLELUN client;
    if (!client.findByMac(macBytes, address.s_addr))
        return REQUEST_NO_ANSWER;
    lelunProgress(progress, 50);
    LelunSetupRecord record;
    if (!client.readSetup(record, converterTimeoutMs()))
        return REQUEST_NO_ANSWER;
    if (record.ip != address.s_addr) {
        record.ip = address.s_addr;
        if (!writeLelunRecord(client, record))
            return REQUEST_NO_ANSWER;
    }
    answerLelunRecord(document, record);
    lelunProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionBaseLELUN::resetConverter(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                XmlDocument*) {
    XCLELUN client;
    client.setTarget(m_address.data(), m_socketCfg);
    lelunProgress(progress, 0);
    for (int attempt = 1; attempt <= kLelunAttempts; ++attempt) {
        if (client.reset())
            return REQUEST_DONE;
        lelunProgress(progress, attempt * kLelunAttemptPercent);
    }
    return REQUEST_NO_ANSWER;
}
