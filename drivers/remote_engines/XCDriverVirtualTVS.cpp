#include "drivers/remote_engines/XCDriverVirtualTVS.h"

#include <vector>

#include "drivers/remote_engines/XCDriverVarsEngineTVS.h"
#include "foundation/codec/Base64.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/SmallDocuments.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

XCString tvsUtf8Child(const XmlNode* node, const wchar_t* path) {
    XCString out;
    node->getChildTextUtf8(out, path, "");
    return out;
}

void tvsProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

bool tvsIsIpv4(const XCWString& text) {
    int parts = 0, digits = 0, value = 0;
    for (int32_t i = 0; i <= text.length(); ++i) {
        const wchar_t c = i < text.length() ? text.data()[i] : L'.';
        if (c == L'.') {
            if (digits == 0 || value > 255)
                return false;
            ++parts;
            digits = value = 0;
        } else if (c >= L'0' && c <= L'9' && digits < 3) {
            value = value * 10 + (c - L'0');
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4;
}

bool tvsIsIpv6(const XCWString& text) {
    if (text.length() < 2 || text.length() > 45 || text.find(L":") < 0)
        return false;
    for (int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.data()[i];
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
        if (!hex && c != L':' && c != L'.')
            return false;
    }
    return true;
}

} // namespace

XCDriverVirtualTVS::XCDriverVirtualTVS(int setupEnabled)
    : XCDriverVirtualEngine(new XCDriverVarsEngineTVS()), setupEnabled(setupEnabled != 0) {}

XCDriverVirtualTVS::~XCDriverVirtualTVS() = default;

bool XCDriverVirtualTVS::isHostNameOrAddress(const XCWString& text) {
    if (text.isEmpty() || text.length() > 253)
        return false;
    if (tvsIsIpv4(text) || tvsIsIpv6(text))
        return true;
    int32_t label = 0;
    for (int32_t i = 0; i <= text.length(); ++i) {
        const wchar_t c = i < text.length() ? text.data()[i] : L'.';
        if (c == L'.') {
            if (label == 0 || text.data()[i - 1] == L'-')
                return false;
            label = 0;
            continue;
        }
        const bool letterOrDigit =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        if (!letterOrDigit && !(c == L'-' && label > 0))
            return false;
        if (++label > 63)
            return false;
    }
    return true;
}

void XCDriverVirtualTVS::writeDescriptionXml(XCString& out) {
    // The device description; the version only once it is known.
    XCDriverDeviceBaseHttp::writeDescriptionXml(out);
    if (!getRemoteVersion().isEmpty())
        appendEmbeddedVersion(out);
}

int XCDriverVirtualTVS::writeGroupsXml(XmlNode* node) {
    if (!automaticVars)
        return 0;
    return appendDevicesGroup(node, false);
}

int XCDriverVirtualTVS::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    (void)line;
    if (type == RequestConnection)
        return testConnection(document);
    if (setupEnabled && type == RequestReadSetup)
        return readSetup(progress, document);
    if (setupEnabled && type == RequestWriteNtp)
        return writeNtpServers(progress, document);
    if (setupEnabled && type == RequestFirmware)
        return upgradeRemoteFirmware(progress, document);
    return XCDriverVirtualEngine::deviceRequest(line, type, progress, document);
}

int XCDriverVirtualTVS::testConnection(XmlDocument* document) {
    // Only a driver that is talking to its server answers at once; one that
    // never polled (the editor's temporary driver) or that lost its server
    // asks with the credentials of the request.
    if (getStatus() == STATUS_OK) {
        // The answer is the bare confirmation, never the request document
        // with its credentials.
        if (document != nullptr)
            document->clear();
        return REQUEST_DONE;
    }
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    const XmlNode* root = document->getRoot();
    const XCString deviceUser = tvsUtf8Child(root, L"deviceParams/user");
    const XCString devicePassword = tvsUtf8Child(root, L"deviceParams/password");
    document->clear();
    XCString body;
    const int answer =
        httpGet(address, port, XCString("/services/system/status.xml"), deviceUser, devicePassword, body);
    return answer == 200 ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

int XCDriverVirtualTVS::readSetup(XCHttpTaskProgress* progress, XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    const XCString deviceUser = tvsUtf8Child(document->getRoot(), L"deviceParams/user");
    const XCString devicePassword = tvsUtf8Child(document->getRoot(), L"deviceParams/password");
    tvsProgress(progress, 0);
    XCString text;
    if (!httpGetOnes(address, port, XCString("/services/system/system.conf"), deviceUser, devicePassword,
                     text))
        return REQUEST_NO_ANSWER;
    tvsProgress(progress, 25);
    // The request document (with its credentials) becomes the answer.
    if (!parseSystemConfText(*document, text))
        return REQUEST_NO_ANSWER;
    tvsProgress(progress, 50);
    XCString identityText;
    if (!httpGetOnes(address, port, XCString("/device-id"), deviceUser, devicePassword, identityText))
        return REQUEST_NO_ANSWER;
    tvsProgress(progress, 75);
    XmlDocument identity;
    if (!parseExportHeader(identity, identityText) || identity.getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    document->getRoot()->addChild(L"deviceId")->copyFrom(*identity.getRoot());
    tvsProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverVirtualTVS::writeNtpServers(XCHttpTaskProgress* progress, XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    const XmlNode* root = document->getRoot();
    XCWString changed, server0, server1;
    root->getChildText(changed, L"ntpserverchanged", L"");
    root->getChildText(server0, L"ntpserver0", L"");
    root->getChildText(server1, L"ntpserver1", L"");
    const XCString deviceUser = tvsUtf8Child(root, L"deviceParams/user");
    const XCString devicePassword = tvsUtf8Child(root, L"deviceParams/password");
    document->clear();
    if (!changed.equals(L"T"))
        return REQUEST_DONE;
    // The servers become lines of the remote host's configuration: only a
    // host name or an address (or none) may go there.
    for (const XCWString* server : {&server0, &server1}) {
        if (!server->isEmpty() && !isHostNameOrAddress(*server)) {
            logMessage(LogWarning, L"Driver '%ls': an NTP server that is no host name or address was refused",
                       getName().data());
            return REQUEST_NO_ANSWER;
        }
    }
    tvsProgress(progress, 0);
    XCString text;
    if (!httpGetOnes(address, port, XCString("/services/system/system.conf"), deviceUser, devicePassword,
                     text))
        return REQUEST_NO_ANSWER;
    XmlDocument configuration;
    if (!parseSystemConfText(configuration, text))
        return REQUEST_NO_ANSWER;
    tvsProgress(progress, 50);
    configuration.getRoot()->setChildText(L"ntpserver0", server0);
    configuration.getRoot()->setChildText(L"ntpserver1", server1);
    XCString written;
    if (!formatSystemConfText(written, configuration))
        return REQUEST_NO_ANSWER;
    const bool put = httpPutOnes(address, port, XCString("/services/system/system.conf"), deviceUser,
                                 devicePassword, written.data(), written.length());
    tvsProgress(progress, 100);
    return put ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

int XCDriverVirtualTVS::upgradeRemoteFirmware(XCHttpTaskProgress* progress, XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    tvsProgress(progress, 0);
    const XmlNode* root = document->getRoot();
    const XCString deviceUser = tvsUtf8Child(root, L"user");
    const XCString devicePassword = tvsUtf8Child(root, L"password");
    XCWString image;
    root->getChildText(image, L"firmwareFile", L"");
    document->clear();
    if (image.isEmpty())
        return REQUEST_NO_ANSWER;
    std::vector<char> bytes(static_cast<size_t>(base64DecodedLength(image)) + 1);
    if (bytes.size() <= 1 || !base64DecodeWide(bytes.data(), image.data()))
        return REQUEST_NO_ANSWER;
    if (!httpPost(address, port, XCString("/services/system/firmware.upgrade"), deviceUser, devicePassword,
                  bytes.data(), static_cast<int>(bytes.size() - 1)))
        return REQUEST_NO_ANSWER;
    tvsProgress(progress, 30);
    for (int step = 0; step < 10; ++step) {
        sleepMs(static_cast<uint32_t>(firmwareStepMs()));
        tvsProgress(progress, 30 + 7 * step);
    }
    tvsProgress(progress, 100);
    // The version is the one the server reports once it runs again.
    return fetchRemoteVersion(deviceUser, devicePassword) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

bool XCDriverVirtualTVS::readRemoteVersion() {
    if (!setupEnabled)
        return true;
    return fetchRemoteVersion(user, password);
}
