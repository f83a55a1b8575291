#include "drivers/framework/XCDriverConnectionNOTU.h"

#include <cstdio>

#include "drivers/lines/converters/ConverterSupport.h"
#include "drivers/lines/converters/XCLINENOTU.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const int kNotuCheckLimit = 2;
const int kNotuCheckPauseMs = 1000;

// The text of a member of the device information: a string as it is, a
// number in decimal; false when it is absent or of another kind.
bool notuMemberText(const JsonValue* value, XCWString& out) {
    if (value == nullptr)
        return false;
    if (value->getKind() == JsonValue::KindString) {
        out = value->getString();
        return true;
    }
    int number;
    if (!converterJsonInt(value, number))
        return false;
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", number);
    out = text;
    return true;
}

} // namespace

XCDriverConnectionNOTU::XCDriverConnectionNOTU(std::shared_ptr<XCLINENOTU> client)
    : m_client(std::move(client)), m_checkTries(0), m_needsCheck(true) {
    if (!m_client)
        throw Domain::CoreExceptionNS::CoreException(0, "Unexpected situation detected!");
    createLine(0);
}

XCDriverConnectionNOTU::~XCDriverConnectionNOTU() {}

int XCDriverConnectionNOTU::loadConfig(const XmlNode* element) {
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

int XCDriverConnectionNOTU::saveConfig(XmlNode* element) const {
    if (element == nullptr)
        return 0;
    getKeys().save(element);
    return XCDriverConnectionBase::saveConfig(element);
}

bool XCDriverConnectionNOTU::matchesConfig(const XmlNode* element, bool compareType) const {
    return element != nullptr && getKeys().matches(element) &&
           XCDriverConnectionBase::matchesConfig(element, compareType);
}

ConverterLineKeys XCDriverConnectionNOTU::getKeys() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_keys;
}

XCWString XCDriverConnectionNOTU::getFirmwareVersion() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_firmware;
}

XCWString XCDriverConnectionNOTU::getSerialNumber() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_serialNumber;
}

XCWString XCDriverConnectionNOTU::getModel() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_model;
}

XCWString XCDriverConnectionNOTU::getDeviceId() const {
    std::lock_guard<std::mutex> guard(m_keysMutex);
    return m_deviceId;
}

void XCDriverConnectionNOTU::writeDescriptionXml(XCString& out) {
    XCDriverConnectionBase::writeDescriptionXml(out);
    const XCWString firmware = getFirmwareVersion();
    if (firmware.isEmpty())
        return;
    XCString escaped;
    escapeXmlUtf8(escaped, XCString(converterUtf8(firmware.data()).c_str()));
    out.appendChars("<embeddedInfo>");
    out.appendChars("<version>");
    out.append(escaped);
    out.appendChars("</version>");
    out.appendChars("</embeddedInfo>");
}

bool XCDriverConnectionNOTU::connectClient(const ConverterLineKeys& keys, const XCWString& user,
                                           const XCWString& password) {
    if (m_client->connect(keys.address.data(), keys.socketCfg, user.data(), password.data()))
        return true;
    logMessage(LogErr, L"Problems occurred when configuring the TCP to RS communication (ip %ls, port %d)!",
               keys.address.data(), keys.socketCfg);
    return false;
}

// ---------------------------------------------------------- start-up check

bool XCDriverConnectionNOTU::runStartupCheck() {
    const ConverterLineKeys keys = getKeys();
    XCLINENOTU::Session session(*m_client, kSessionWaitMs);
    if (!session.owns())
        return false;
    if (!connectClient(keys, keys.user, keys.password)) {
        converterPause(*this, kNotuCheckPauseMs);
        return false;
    }
    JsonDocument info;
    if (!m_client->readDeviceInfo(info)) {
        logMessage(LogErr, L"Problems occurred when getting device information (ip %ls, port %d)!",
                   keys.address.data(), keys.socketCfg);
        converterPause(*this, kNotuCheckPauseMs);
        return false;
    }
    const JsonValue* root = info.getRoot();
    XCWString serialNumber, model, firmware;
    int serialId = 0;
    if (root == nullptr || !notuMemberText(root->findByPath(L"SerialNumber"), serialNumber) ||
        !converterJsonInt(root->findByPath(L"SerialId"), serialId) ||
        !notuMemberText(root->findByPath(L"Model"), model) ||
        !notuMemberText(root->findByPath(L"Firmware/ESP32"), firmware)) {
        logMessage(LogErr, L"Problems occurred when parsing received device information (ip %ls, port %d)!",
                   keys.address.data(), keys.socketCfg);
        converterPause(*this, kNotuCheckPauseMs);
        return false;
    }
    if (serialId != kExpectedSerialId) {
        logMessage(LogErr, L"Detected ID %d, but waiting for %d (ip %ls, port %d)!", serialId,
                   kExpectedSerialId, keys.address.data(), keys.socketCfg);
        converterPause(*this, kNotuCheckPauseMs);
        return false;
    }
    std::lock_guard<std::mutex> guard(m_keysMutex);
    m_serialNumber = serialNumber;
    m_deviceId = L"872";
    m_model = model;
    m_firmware = firmware;
    return true;
}

void XCDriverConnectionNOTU::pollCycle() {
    if (!converterStartupCycle(*this, m_checkTries, kNotuCheckLimit, m_needsCheck,
                               [this] { return runStartupCheck(); }))
        return;
    XCDriverConnectionBase::pollCycle();
}

// ------------------------------------------------------- set-up requests

int XCDriverConnectionNOTU::requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    return readConverterConfig(line, progress, document);
}

int XCDriverConnectionNOTU::readConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    const ConverterLineKeys keys = getKeys();
    converterProgress(progress, 0);
    XCLINENOTU::Session session(*m_client, kSessionWaitMs);
    if (!session.owns())
        return REQUEST_LOCK_TIMEOUT;
    if (!connectClient(keys, user, password))
        return REQUEST_NO_ANSWER;
    NotuSetupRecord record;
    if (!m_client->readProtocol(record) || !m_client->readSerialPort(record))
        return REQUEST_NO_ANSWER;
    XCLINENOTU::writeDeviceCfg(record, *document);
    converterProgress(progress, 50);
    JsonDocument info;
    if (!m_client->readDeviceInfo(info))
        return REQUEST_NO_ANSWER;
    XmlNode* information = document->getRoot()->addChild(L"information");
    const JsonValue* root = info.getRoot();
    XCWString firmware, serialNumber;
    if (root != nullptr && notuMemberText(root->findByPath(L"SerialNumber"), serialNumber) &&
        notuMemberText(root->findByPath(L"Firmware/ESP32"), firmware)) {
        information->setChildText(L"version", firmware);
        information->setChildText(L"serialNumber", serialNumber);
    } else {
        logMessage(LogErr, L"Problems occurred when parsing received device information (ip %ls, port %d)!",
                   keys.address.data(), keys.socketCfg);
        information->setChildText(L"version", L"?");
        information->setChildText(L"serialNumber", L"?");
    }
    converterProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionNOTU::writeConverterConfig(XCDriverConnection*, XCHttpTaskProgress* progress,
                                                 XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    const ConverterLineKeys keys = getKeys();
    converterProgress(progress, 0);
    converterProgress(progress, 50);
    NotuSetupRecord record;
    XCLINENOTU::readDeviceCfg(*document, record);
    XCLINENOTU::Session session(*m_client, kSessionWaitMs);
    if (!session.owns())
        return REQUEST_LOCK_TIMEOUT;
    if (!connectClient(keys, user, password))
        return REQUEST_NO_ANSWER;
    if (!m_client->writeProtocol(record))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 100);
    return REQUEST_DONE;
}
