#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "drivers/lines/converters/ConverterSupport.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

std::atomic<int> g_lelunPlusFirmwareStepMs(1000);

const int kLelunPlusFirmwareSteps = 80;
const int kLelunPlusNetworkPolls = 11;
const int kLelunPlusNetworkPollMs = 500;
const int kLelunPlusNetworkSettleMs = 100;
// The pause after a failed start-up check, so a converter that refuses at
// once is not asked again and again without rest.
const int kLelunPlusCheckPauseMs = 1000;

XCWString lelunPlusRootText(const XmlNode* root, const wchar_t* name, const wchar_t* defaultText) {
    XCWString text;
    root->getChildText(text, name, defaultText);
    return text;
}

} // namespace

XCDriverConnectionLELUNPLUS::XCDriverConnectionLELUNPLUS()
    : m_checkTries(0), m_checkLimit(2), m_needsVersion(true) {
    createLine(0);
}

XCDriverConnectionLELUNPLUS::~XCDriverConnectionLELUNPLUS() {}

void XCDriverConnectionLELUNPLUS::setFirmwareStepMs(int ms) {
    g_lelunPlusFirmwareStepMs.store(ms);
}

int XCDriverConnectionLELUNPLUS::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    ConverterLineKeys keys;
    if (!keys.load(element, *this))
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_keysMutex);
        m_keys = keys;
    }
    return XCDriverConnectionBase::loadConfig(element);
}

int XCDriverConnectionLELUNPLUS::saveConfig(XmlNode* element) const {
    if (element == nullptr)
        return 0;
    getKeys().save(element);
    return XCDriverConnectionBase::saveConfig(element);
}

bool XCDriverConnectionLELUNPLUS::matchesConfig(const XmlNode* element, bool compareType) const {
    return element != nullptr && getKeys().matches(element) &&
           XCDriverConnectionBase::matchesConfig(element, compareType);
}

ConverterLineKeys XCDriverConnectionLELUNPLUS::getKeys() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_keys;
}

XCWString XCDriverConnectionLELUNPLUS::getAddress() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_keys.address;
}

void XCDriverConnectionLELUNPLUS::setAddress(const XCWString& address) {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    m_keys.address = address;
}

int XCDriverConnectionLELUNPLUS::getSocket() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_keys.socket;
}

int XCDriverConnectionLELUNPLUS::getSocketCfg() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_keys.socketCfg;
}

std::string XCDriverConnectionLELUNPLUS::getEmbeddedVersion() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_embeddedVersion;
}

void XCDriverConnectionLELUNPLUS::setEmbeddedVersion(const std::string& version) {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    m_embeddedVersion = version;
}

void XCDriverConnectionLELUNPLUS::pointClient(XCLELUNPlus& client, const XCWString& user,
                                              const XCWString& password) const {
    const ConverterLineKeys keys = getKeys();
    client.setTarget(keys.address.data(), keys.socketCfg, user.data(), password.data());
}

void XCDriverConnectionLELUNPLUS::writeDescriptionXml(XCString& out) {
    XCDriverConnectionBase::writeDescriptionXml(out);
    const std::string version = getEmbeddedVersion();
    if (version.empty())
        return;
    XCString escaped;
    escapeXmlUtf8(escaped, XCString(version.c_str()));
    out.appendChars("<embeddedInfo>");
    out.appendChars("<version>");
    out.append(escaped);
    out.appendChars("</version>");
    out.appendChars("</embeddedInfo>");
}

bool XCDriverConnectionLELUNPLUS::upgradeFirmware(const uint8_t* bytes, int count, const wchar_t* version) {
    if (bytes == nullptr || count <= 0)
        return false;
    const ConverterLineKeys keys = getKeys();
    XCLELUNPlus client;
    pointClient(client, keys.user, keys.password);
    if (!client.postData("/upgrade.cgi", bytes, count))
        return false;
    setEmbeddedVersion(converterUtf8(version));
    return true;
}

// ---------------------------------------------------------- start-up check

bool XCDriverConnectionLELUNPLUS::runStartupCheck() {
    // Only the HTTP-configured converter lines proper read a version.
    const wchar_t* type = getType();
    if (type == nullptr || std::wcscmp(type, L"COM_LELUNPLUS") != 0)
        return true;
    const ConverterLineKeys keys = getKeys();
    XCLELUNPlus client;
    pointClient(client, keys.user, keys.password);
    XmlDocument identification;
    if (client.readDeviceId(identification)) {
        const std::string version = converterChildText(identification.getRoot(), L"version", "");
        setEmbeddedVersion(version);
        if (!version.empty())
            return true;
    }
    converterPause(*this, kLelunPlusCheckPauseMs);
    return false;
}

void XCDriverConnectionLELUNPLUS::pollCycle() {
    if (!converterStartupCycle(*this, m_checkTries, m_checkLimit, m_needsVersion,
                               [this] { return runStartupCheck(); }))
        return;
    XCDriverConnectionBase::pollCycle();
}

// ------------------------------------------------------- set-up requests

int XCDriverConnectionLELUNPLUS::requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                  XmlDocument* document) {
    return readConverterConfig(line, progress, document);
}

int XCDriverConnectionLELUNPLUS::readConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                     XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    XCLELUNPlus client;
    pointClient(client, user, password);
    converterProgress(progress, 0);
    LelunPlusSetupRecord record;
    if (!client.readSetup(record))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 33);
    XCLELUNPlus::writeDeviceCfg(record, *document);
    converterProgress(progress, 66);
    XmlDocument identification;
    if (client.readDeviceId(identification) && identification.getRoot() != nullptr)
        document->getRoot()->addChild(L"deviceId")->copyFrom(*identification.getRoot());
    converterProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionLELUNPLUS::writeConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                      XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    converterProgress(progress, 0);
    LelunPlusSetupRecord record;
    XCLELUNPlus::readDeviceCfg(*document, record);
    converterProgress(progress, 50);
    XCLELUNPlus client;
    pointClient(client, user, password);
    if (!client.writeSetup(record))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionLELUNPLUS::pollAfterNetworkChange(XCHttpTaskProgress* progress, XmlDocument* document,
                                                        const SetupPoll& poll) {
    converterProgress(progress, 50);
    sleepMs(kLelunPlusNetworkSettleMs);
    double percent = 50;
    for (int i = 0; i < kLelunPlusNetworkPolls; ++i) {
        sleepMs(kLelunPlusNetworkPollMs);
        if (poll(document)) {
            converterProgress(progress, 100);
            return REQUEST_DONE;
        }
        // The percentage never goes beyond 100.
        percent = std::min(100.0, percent + 5);
        converterProgress(progress, percent);
    }
    return REQUEST_NO_ANSWER;
}

int XCDriverConnectionLELUNPLUS::writeConverterNetwork(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                       XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    converterProgress(progress, 0);
    const XCWString mac = lelunPlusRootText(root, L"mac", L"");
    const XCWString address = lelunPlusRootText(root, L"address", L"");
    const XCWString netmask = lelunPlusRootText(root, L"netmask", L"255.255.0.0");
    const XCWString gateway = lelunPlusRootText(root, L"gateway", L"0.0.0.0");
    const XCWString primaryDns = lelunPlusRootText(root, L"primaryDNS", L"0.0.0.0");
    const XCWString secondaryDns = lelunPlusRootText(root, L"secondaryDNS", L"0.0.0.0");
    XCLELUNPlus client;
    pointClient(client, user, password);
    XCWString lineAddress = getAddress();
    if (!client.setNetwork(mac.data(), address.data(), lineAddress, netmask.data(), gateway.data(),
                           primaryDns.data(), secondaryDns.data()))
        return REQUEST_NO_ANSWER;
    // The line talks to the new address from now on (until the
    // configuration is loaded again).
    setAddress(lineAddress);
    pointClient(client, user, password);
    return pollAfterNetworkChange(progress, document, [&client](XmlDocument* answer) {
        LelunPlusSetupRecord record;
        if (!client.readSetup(record))
            return false;
        XCLELUNPlus::writeDeviceCfg(record, *answer);
        return true;
    });
}

int XCDriverConnectionLELUNPLUS::upgradeConverterFirmware(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                          XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    converterProgress(progress, 0);
    XCLELUNPlus client;
    pointClient(client, user, password);
    converterProgress(progress, 10);
    std::vector<uint8_t> image;
    if (!decodeConverterFirmware(root, image))
        return REQUEST_NO_ANSWER;
    if (!client.postData("/upgrade.cgi", image.data(), static_cast<int>(image.size())))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 20);
    // The converter restarts with the new firmware meanwhile.
    for (int step = 1; step <= kLelunPlusFirmwareSteps; ++step) {
        converterPause(*this, g_lelunPlusFirmwareStepMs.load());
        converterProgress(progress, 20 + step);
    }
    setEmbeddedVersion(converterUtf8(lelunPlusRootText(root, L"versionEmbedded", L"").data()));
    document->clear();
    return REQUEST_DONE;
}
