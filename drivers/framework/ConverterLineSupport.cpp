/*
 * Shared helpers for drivers that reach their devices through a converter. ConverterLineKeys
 * loads, saves and compares the connection settings of a line, and load also creates the line for
 * the configured channel type. The free functions handle the start-up check with its retry limit,
 * a pause that a stop request can cut short, progress reports, and the credentials and firmware
 * taken from a request document.
 */
#include "drivers/framework/ConverterLineSupport.h"

#include <algorithm>
#include <cstring>

#include "drivers/framework/XCDriverConnectionBase.h"
#include "foundation/codec/Base64.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/config/DriverChannelTypes.h"

namespace {

const int kConverterPauseSliceMs = 20;

bool isConverterBase64Char(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'+' ||
           c == L'/';
}

} // namespace

int ConverterLineKeys::load(const XmlNode* element, XCDriverConnectionBase& line) {
    element->getChildText(address, L"address", L"");
    socket = element->getChildInt(L"socket", 0);
    socketCfg = element->getChildInt(L"socketCfg", 80);
    element->getChildText(type, L"type", L"UDP");
    element->getChildText(user, L"user", L"");
    element->getChildText(password, L"password", L"");
    // Both the name lookup and createLine are inside the try, so a CoreException from either one
    // ends in the same refusal. The fields keep the values already read.
    try {
        line.createLine(channelTypeCode(type));
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        // A channel type the line cannot run over refuses the line; the
        // rest of the application loads.
        XCWString name;
        element->getChildText(name, L"name", L"");
        logMessage(LogErr, L"Connection '%ls': communication channel type '%ls' not supported!", name.data(),
                   type.data());
        return 0;
    }
    return 1;
}

void ConverterLineKeys::save(XmlNode* element) const {
    element->setChildText(L"address", address);
    element->setChildInt(L"socket", socket);
    element->setChildInt(L"socketCfg", socketCfg);
    element->setChildText(L"type", type);
    element->setChildText(L"user", user);
    element->setChildText(L"password", password);
}

// Two lines count as the same by address, socket and type alone; socketCfg, user and password may
// differ. The defaults must equal those in load, so that an element without a type still matches a
// line loaded as UDP.
bool ConverterLineKeys::matches(const XmlNode* element) const {
    XCWString otherAddress, otherType;
    element->getChildText(otherAddress, L"address", L"");
    element->getChildText(otherType, L"type", L"UDP");
    return otherAddress == address && element->getChildInt(L"socket", 0) == socket && otherType == type;
}

bool converterStartupCycle(XCDriverConnection& line, int& tries, int limit, bool& needsCheck,
                           const std::function<bool()>& check) {
    // With limit 3, three failed checks raise tries to 3; the next call only reports the timeout
    // and sets tries to 2. The call after that checks again, so checks and timeouts then alternate
    // until one check succeeds.
    if (tries >= limit) {
        tries = limit - 1;
        line.setStatus(XCDriver::STATUS_TIMEOUT);
        return false;
    }
    if (needsCheck) {
        if (!check()) {
            ++tries;
            return false;
        }
        needsCheck = false;
    }
    tries = 0;
    return true;
}

void converterPause(XCDriverConnection& line, int ms) {
    const uint32_t begin = getTickCountMs();
    while (line.getLineState() != XCDriverConnection::STOP_REQUESTED) {
        // Unsigned subtraction stays right when the tick counter wraps around.
        const uint32_t spent = getTickCountMs() - begin;
        if (spent >= static_cast<uint32_t>(ms))
            return;
        // Short slices let a stop request be noticed within about 20 ms; a pause of 50 ms sleeps
        // at most 20, 20 and 10.
        sleepMs(std::min<uint32_t>(kConverterPauseSliceMs, static_cast<uint32_t>(ms) - spent));
    }
}

void converterProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

void takeConverterCredentials(XmlDocument* document, XCWString& user, XCWString& password) {
    XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr) {
        user = L"";
        password = L"";
        return;
    }
    root->getChildText(user, L"deviceParams/user", L"");
    root->getChildText(password, L"deviceParams/password", L"");
    // Removed only after it has been read, so the document no longer carries the password when it
    // is used further. The user name stays in it.
    root->removeNode(L"deviceParams/password");
}

bool decodeConverterFirmware(const XmlNode* root, std::vector<uint8_t>& bytes) {
    if (root == nullptr)
        return false;
    XCWString text;
    root->getChildText(text, L"firmwareFile", L"");
    const int32_t length = text.length();
    if (length == 0)
        return false;
    // The alphabet, then at most two "=" at the end.
    int32_t end = length;
    // "QQ==" leaves end at 2. A third "=" is not skipped and then fails the alphabet check, as do
    // blanks and line breaks.
    while (end > 0 && text.data()[end - 1] == L'=' && length - end < 2)
        --end;
    for (int32_t i = 0; i < end; ++i)
        if (!isConverterBase64Char(text.data()[i]))
            return false;
    // The size is checked before the buffer is allocated, which caps the memory a document can
    // claim. Up to here a refusal leaves bytes unchanged; after a failed decode its content must
    // not be used.
    const int32_t decoded = base64DecodedLength(text);
    if (decoded <= 0 || decoded > kMaxConverterFirmwareBytes)
        return false;
    bytes.assign(static_cast<size_t>(decoded), 0);
    return base64DecodeWide(bytes.data(), text.data());
}
