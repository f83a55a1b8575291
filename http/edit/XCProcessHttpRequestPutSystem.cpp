#include "http/edit/XCProcessHttpRequestPutSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "events/system/SystemEventDatetimeChanged.h"
#include "events/system/SystemEventEngineComReset.h"
#include "events/system/SystemEventFirmwareUpdate.h"
#include "events/system/SystemEventModulesUpdate.h"
#include "events/system/SystemEventReboot.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/HostProcess.h"
#include "foundation/sys/HostSystemConf.h"
#include "foundation/sys/SystemConfRecord.h"
#include "foundation/sys/logMessage.h"
#include "foundation/codec/Base64.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/XCMultipartUploadWriter.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCMd5.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"

const char* const XCProcessHttpRequestPutSystem::kUploadPath = "/mnt/f2/upgrade.tar";
const char* const XCProcessHttpRequestPutSystem::kUploadPartPath = "/mnt/f2/upgrade.tar.part.XXXXXX";

namespace {

const wchar_t* const kPutSystemArea = L"EDITION";
const char* const kDeployArchive = "/tmp/upgrade.tar.gz";

bool putSystemBeginsWith(const XCString& path, const char* name) {
    return std::strncmp(path.data(), name, std::strlen(name)) == 0;
}

// The two uploads, which take their body themselves.
bool isUploadPath(const XCString& path) {
    return putSystemBeginsWith(path, "firmware.upgrade") || putSystemBeginsWith(path, "modules.upgrade");
}

// Records a system event; a missing recorder is not the request's failure.
void postHostEvent(SystemEvent* event) {
    try {
        XCSystemEventsServer::instance().post(event, XCWString(L""));
    } catch (const std::exception&) {
        delete event;
    }
}

bool hostProgramExists(const char* systemPath) {
    struct stat st;
    return ::stat(XCHostPath::map(systemPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes upload content to an open descriptor, every write checked.
class UploadFileSink : public XCMultipartUploadWriter::Sink {
public:
    explicit UploadFileSink(int fd) : m_fd(fd) {}
    bool write(const char* bytes, size_t length) override {
        while (length > 0) {
            const ssize_t n = ::write(m_fd, bytes, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

std::string putWideToUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out.data();
}

// The text member as UTF-8 cut to limit bytes (never inside a character).
bool setupText(const JsonValue& root, const wchar_t* path, size_t limit, std::string& out) {
    const JsonValue* value = const_cast<JsonValue&>(root).findByPath(path);
    if (value == nullptr || value->getKind() != JsonValue::KindString)
        return false;
    std::string text = putWideToUtf8(value->getString());
    if (text.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    out = text;
    return true;
}

bool setupInt(const JsonValue& root, const wchar_t* path, int32_t& out) {
    const JsonValue* value = const_cast<JsonValue&>(root).findByPath(path);
    if (value == nullptr || value->getKind() != JsonValue::KindInt)
        return false;
    out = value->getInt();
    return true;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutSystem::create() {
    return new XCProcessHttpRequestPutSystem();
}

XCProcessHttpRequestPutSystem::~XCProcessHttpRequestPutSystem() {
    dropUpload();
}

void XCProcessHttpRequestPutSystem::dropUpload() {
    if (!m_uploadPart.empty() && !m_uploadKept)
        ::unlink(m_uploadPart.c_str());
    m_uploadPart.clear();
    if (m_uploadFd >= 0)
        ::close(m_uploadFd);
    m_uploadFd = -1;
    m_upload = false;
}

bool XCProcessHttpRequestPutSystem::keepUpload() {
    if (m_uploadFd < 0)
        return false;
    // A file that has lost its name cannot get one again: its content is
    // copied into a new part file, which then replaces the upload file in
    // one step.
    m_uploadPart = XCHostPath::map(kUploadPartPath);
    const int out = ::mkostemp(&m_uploadPart[0], O_CLOEXEC);
    if (out < 0) {
        m_uploadPart.clear();
        return false;
    }
    ::fchmod(out, 0640);
    bool copied = true;
    char buffer[8192];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(m_uploadFd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            copied = false;
            break;
        }
        if (n == 0)
            break;
        at += n;
        UploadFileSink sink(out);
        if (!sink.write(buffer, static_cast<size_t>(n))) {
            copied = false;
            break;
        }
    }
    copied = ::fsync(out) == 0 && copied;
    ::close(out);
    if (!copied || ::rename(m_uploadPart.c_str(), XCHostPath::map(kUploadPath).c_str()) != 0)
        return false;
    m_uploadPart.clear();
    m_uploadKept = true;
    return true;
}

int XCProcessHttpRequestPutSystem::prepare(XCHttpRequestHeader& head, XCHttpResponse& response,
                                           const XCString& path, XCSocket* socket) {
    if (isUploadPath(path))
        return prepareUpload(head, response, path, socket);
    return XCProcessHttpRequest::prepare(head, response, path, socket);
}

bool XCProcessHttpRequestPutSystem::refusesFromHead(const XCHttpRequestHeader& head, const XCString& path,
                                                    const XCSocket* socket) {
    if (!isUploadPath(path))
        return false;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks == nullptr || !hooks->mayHoldEditingLogin(head, socket);
}

int XCProcessHttpRequestPutSystem::prepareUpload(XCHttpRequestHeader& head, XCHttpResponse& response,
                                                 const XCString& path, XCSocket* socket) {
    const uint32_t length = head.getContentLength();
    if (length > kMaxBodyLength)
        return 413;
    // The login is checked before anything is stored: a requester who may
    // not upgrade gets the refusal of the access check, and nothing is
    // written. What the head already tells is checked first and refuses the
    // upload before its body is read (the connection loop has not read it
    // either, refusesFromHead): the connection ends with the answer.
    // Without "auth-int" the head holds the whole login. An "auth-int" login
    // covers the body's digest: the body the loop gathered is taken as it
    // is (held once, in memory, within the bound every request body has)
    // and written only once the login holds.
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const bool loginFirst = head.getAuthorization().getQop() != XCHttpAuthorization::QopAuthInt;
    const bool refusedFromHead =
        length > 0 && (hooks == nullptr || !hooks->mayHoldEditingLogin(head, socket) ||
                       (loginFirst && !hooks->holdsEditingLogin(head, socket, nullptr)));
    if (length == 0 || refusedFromHead) {
        // Nothing to store: the access check answers first (a Digest client's
        // first request comes without its body), then the upload is refused.
        // A body left unread ends the connection, and the answer says so.
        if (refusedFromHead && socket != nullptr)
            socket->setClientFraming(head.isHttp10() ? XCSocket::ClientHttp10 : XCSocket::ClientHttp11Close);
        char empty[33];
        md5Hex(nullptr, 0, empty);
        bindRequest(head, response, path, empty);
        getUriParams().clear();
        return 200;
    }
    if (socket == nullptr)
        return 400;
    XCMd5 digest;
    char buffer[8192];
    std::string held;
    char hex[33];
    if (!loginFirst) {
        if (socket->getHeldCount() == length) {
            socket->takeHeld(held);
        } else {
            // Not gathered by the connection loop: read here.
            held.resize(length);
            for (uint32_t got = 0; got < length;) {
                const int n = socket->receive(&held[got], static_cast<int>(length - got), kBodyWaitMs);
                if (n <= 0)
                    return 400;
                got += static_cast<uint32_t>(n);
            }
        }
        uint8_t bytes[16];
        digest.update(held.data(), length);
        digest.finish(bytes);
        XCMd5::toHex(bytes, hex);
        if (!hooks->holdsEditingLogin(head, socket, hex)) {
            bindRequest(head, response, path, hex);
            getUriParams().clear();
            return 200;
        }
    }
    m_uploadPart = XCHostPath::map(kUploadPartPath);
    const int fd = ::mkostemp(&m_uploadPart[0], O_CLOEXEC);
    if (fd < 0) {
        m_uploadPart.clear();
        return 500;
    }
    // The part has no name while it is received and checked: a refused,
    // failed or interrupted upload leaves nothing behind, and no other
    // request can reach it.
    ::unlink(m_uploadPart.c_str());
    m_uploadPart.clear();
    m_uploadFd = fd;
    m_upload = true;
    UploadFileSink sink(fd);
    XCMultipartUploadWriter writer(sink);
    bool received = true;
    if (!loginFirst) {
        writer.feed(held.data(), length);
        std::string().swap(held);
    } else {
        uint32_t remaining = length;
        while (remaining > 0) {
            const int want = static_cast<int>(remaining < sizeof buffer ? remaining : sizeof buffer);
            const int n = socket->receive(buffer, want, kBodyWaitMs);
            if (n <= 0) {
                received = false;
                break;
            }
            remaining -= static_cast<uint32_t>(n);
            digest.update(buffer, static_cast<size_t>(n));
            // After a failure the rest of the body is still read, so that the
            // connection stays in step.
            writer.feed(buffer, static_cast<size_t>(n));
        }
    }
    if (!received) {
        dropUpload();
        return 400;
    }
    if (writer.getState() == XCMultipartUploadWriter::SinkFailed) {
        dropUpload();
        return 500;
    }
    // An upload without its closing delimiter, or without content, is no
    // archive: nothing is kept.
    if (!writer.isComplete() || writer.getContentLength() == 0) {
        dropUpload();
        return 400;
    }
    if (loginFirst) {
        uint8_t bytes[16];
        digest.finish(bytes);
        XCMd5::toHex(bytes, hex);
    }
    bindRequest(head, response, path, hex);
    getUriParams().clear();
    return 200;
}

int XCProcessHttpRequestPutSystem::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "setDateTime.xml"))
        return answerSetDateTime();
    if (matchesRequest(path, "resetFlash.xml"))
        return answerResetFlash();
    if (matchesRequest(path, "deleteFiles.xml"))
        return answerDeleteFiles();
    if (matchesRequest(path, "firmware.deploy"))
        return answerFirmwareDeploy();
    if (matchesRequest(path, "firmware.upgrade"))
        return answerUpgrade(true);
    if (matchesRequest(path, "modules.upgrade"))
        return answerUpgrade(false);
    if (matchesRequest(path, "reboot.xml"))
        return answerReboot();
    if (matchesRequest(path, "reloadCfg.xml"))
        return answerReloadCfg();
    if (matchesRequest(path, "system.conf"))
        return answerSystemConf();
    if (matchesRequest(path, "setup.json"))
        return answerSetupJson();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPutSystem::answerSetDateTime() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    XCWString text;
    getUriParams().getChildText(text, L"dateTime", L"");
    XCString narrow;
    wideToUtf8(narrow, text);
    XCDateTime time;
    parseDateTimeParam(narrow, time, 0, 0, 0);
    if (!time.isValid()) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    if (setSystemTime(time) != 0) {
        getResponse()->writeHeader(500, 0);
        return finish();
    }
    spawnProcess({"/sbin/hwclock", "-uw"}, true, 0);
    postHostEvent(new SystemEventDatetimeChanged());
    getResponse()->writeHeader(204, XCHttpResponse::FlagNoCache);
    return finish();
}

int XCProcessHttpRequestPutSystem::answerResetFlash() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr) {
        hooks->stopEngine();
        for (const XCWString& folder : {hooks->getImagesPath(), hooks->getCfgPath(), hooks->getDataPath()})
            if (folder.length() > 0)
                removeFolderTreeNoFollow(putWideToUtf8(folder));
        hooks->startEngine(true);
    }
    getResponse()->writeHeader(204, XCHttpResponse::FlagNoCache);
    return finish();
}

int XCProcessHttpRequestPutSystem::answerDeleteFiles() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    bool index = false;
    const XmlNode* params = getUriParams().getRoot();
    if (params != nullptr)
        for (auto it = params->childrenBegin(); it != params->childrenEnd() && !index; ++it)
            index = (*it)->getName().equals(L"type") && (*it)->getText().equals(L"INDEX");
    if (!index) {
        getResponse()->writeHeader(404, 0);
        return finish();
    }
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr) {
        hooks->stopEngine();
        const XCWString data = hooks->getDataPath();
        if (data.length() > 0)
            deleteIndexFiles(putWideToUtf8(data));
        hooks->startEngine(false);
    }
    getResponse()->writeHeader(204, XCHttpResponse::FlagNoCache);
    return finish();
}

int XCProcessHttpRequestPutSystem::answerFirmwareDeploy() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    // The archive is put in the shared "/tmp" by the host's own tools, not
    // by this server: it is handed to the firmware tool only when it is a
    // regular file (not a link) of this server's user or of root, which no
    // other local user can have placed or can swap afterwards.
    const int archive = openHostFileInSharedFolder(kDeployArchive);
    if (archive >= 0)
        ::close(archive);
    if (archive < 0)
        return answerError(500,
                           XCString("The upgrade archive /tmp/upgrade.tar.gz is missing, or is no regular "
                                    "file of this server's user or of root"));
    if (spawnProcess({"/usr/bin/firmware_update", kDeployArchive, "noreboot"}, true, 0) != 0) {
        getResponse()->writeHeader(500, 0);
        return finish();
    }
    postHostEvent(new SystemEventFirmwareUpdate());
    getResponse()->writeHeader(204, XCHttpResponse::FlagNoCache);
    return finish();
}

int XCProcessHttpRequestPutSystem::answerUpgrade(bool firmware) {
    // The upload is kept only for a requester who may upgrade. It has no
    // name on the disk while the access is checked (the refusal is sent
    // from within the check): a refused one is gone with its descriptor.
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea)) {
        dropUpload();
        return finish();
    }
    if (!m_upload) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    if (!keepUpload()) {
        dropUpload();
        getResponse()->writeHeader(500, 0);
        return finish();
    }
    dropUpload();
    spawnProcess({firmware ? "/usr/bin/firmware_update" : "/usr/bin/modules_update", kUploadPath}, false, 0);
    postHostEvent(firmware ? static_cast<SystemEvent*>(new SystemEventFirmwareUpdate())
                           : static_cast<SystemEvent*>(new SystemEventModulesUpdate()));
    getResponse()->writeHeader(303, XCHttpResponse::FlagLocation,
                               firmware ? "/html/upgrading.html" : "/html/upgrading-modules.html");
    return finish();
}

int XCProcessHttpRequestPutSystem::answerReboot() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr)
        hooks->stopEngine();
    const char* program = nullptr;
    for (const char* candidate : {"/usr/bin/save_reboot", "/usr/local/bin/save_reboot", "/sbin/reboot"}) {
        if (hostProgramExists(candidate)) {
            program = candidate;
            break;
        }
    }
    if (program == nullptr) {
        // Without a way to reboot the engine runs on rather than staying
        // stopped.
        if (hooks != nullptr)
            hooks->startEngine(false);
        getResponse()->writeHeader(500, 0);
        return finish();
    }
    spawnProcess({program}, false, 5000);
    postHostEvent(new SystemEventReboot());
    getResponse()->writeHeader(204, XCHttpResponse::FlagNoCache);
    return finish();
}

int XCProcessHttpRequestPutSystem::answerReloadCfg() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks != nullptr) {
        // A file that cannot be read would be replaced by defaults: the
        // configuration in force is kept and the refusal says which file.
        // Requests in progress that do not end in time keep the engine as
        // it is too; the caller may ask again.
        XCString refusal;
        if (!hooks->reloadEngine(false, &refusal))
            return refusal.isEmpty() ? answerError(503, XCString("The engine is busy; ask again later"))
                                     : answerError(500, XCString(kReloadRefusedText) + refusal);
    }
    postSystemEvent(new SystemEventEngineComReset(), XCWString(L""));
    getResponse()->writeHeader(200, getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                         : XCHttpResponse::FlagChunked);
    writeXmlDeclaration();
    writeTag("engine");
    writeElement("errorCode", "NO_ERROR");
    writeTag("/engine");
    return finish();
}

int XCProcessHttpRequestPutSystem::answerSystemConf() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    XCString text;
    text.assignChars(getBody() ? getBody() : "", getBodyLength());
    // Host programs read the file as shell text: only known settings of
    // their field's form are taken; anything else leaves the file as it was.
    if (!isAcceptableSystemConfText(text)) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    if (!writeSystemConfText(text) ||
        spawnProcess({"/usr/bin/flash_update", "/etc/system.conf", "system.conf"}, true, 0) != 0) {
        getResponse()->writeHeader(500, 0);
        return finish();
    }
    getResponse()->writeHeader(204, XCHttpResponse::FlagNoCache);
    return finish();
}

bool XCProcessHttpRequestPutSystem::applySetupToSystemConf(const JsonValue& root, SystemConfRecord& record) {
    const SystemConfRecord before = record;
    struct TextField {
        const wchar_t* path;
        size_t limit;
        std::string SystemConfRecord::*field;
        const char* key;
    };
    static const TextField fields[] = {
        {L"network/hostname", 79, &SystemConfRecord::hostName, "S_HOSTNAME"},
        {L"network/clientid", 39, &SystemConfRecord::clientId, "S_CLIENTID"},
        {L"network/ip", 19, &SystemConfRecord::ip, "S_IP"},
        {L"network/netmask", 19, &SystemConfRecord::netmask, "S_NETMASK"},
        {L"network/gateway", 19, &SystemConfRecord::gateway, "S_GATEWAY"},
        {L"network/nameserver0", 19, &SystemConfRecord::nameServer0, "S_NAMESERVER0"},
        {L"network/nameserver1", 19, &SystemConfRecord::nameServer1, "S_NAMESERVER1"},
        {L"paddress/hosttype", 14, &SystemConfRecord::paScheme, "S_PA_SCHEME"},
        {L"paddress/host", 39, &SystemConfRecord::publicAddress, "S_PUBLIC_ADDRESS"},
        {L"time/ntpserver0", 39, &SystemConfRecord::ntpServer0, "S_NTPSERVER0"},
        {L"time/ntpserver1", 39, &SystemConfRecord::ntpServer1, "S_NTPSERVER1"},
        {L"actmode/host", 255, &SystemConfRecord::actModeHost, "S_ACTMODE_HOST"},
        {L"actmode/id", 19, &SystemConfRecord::actModeId, "S_ACTMODE_ID"},
    };
    bool valid = true;
    for (const TextField& f : fields) {
        std::string value;
        if (!setupText(root, f.path, f.limit, value))
            continue;
        record.*f.field = value;
        if (value != before.*f.field && !isValidSystemConfSetting(f.key, value))
            valid = false;
    }
    const JsonValue* dhcp = const_cast<JsonValue&>(root).findByPath(L"network/dhcp_enabled");
    if (dhcp != nullptr && dhcp->getKind() == JsonValue::KindBool)
        record.dhcpEnabled = dhcp->getInt() != 0 ? "TRUE" : "FALSE";
    int32_t number = 0;
    if (setupInt(root, L"network/extra_http_port", number))
        record.extraHttpPort = number;
    if (setupInt(root, L"actmode/port", number))
        record.actModePort = number;
    if (record.extraHttpPort < 0 || record.actModePort < 0)
        valid = false;
    return valid;
}

namespace {

// The engine file keeps its password as the base64 text of one byte per
// character, and reads it back so (the login then compares the UTF-8 form
// of those characters): a password goes in that form only when each of its
// characters fits a byte.
bool fitsEngineFilePassword(const XCWString& text) {
    for (int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.at(i);
        if (c == L'\0' || static_cast<uint32_t>(c) > 0xFF)
            return false;
    }
    return true;
}

// The base64 text of one byte per character (empty for an empty text); the
// characters fit a byte (fitsEngineFilePassword).
XCWString base64OfEngineFilePassword(const XCWString& text) {
    const int32_t count = text.length();
    if (count <= 0)
        return XCWString();
    std::string bytes(static_cast<size_t>(count), '\0');
    for (int32_t i = 0; i < count; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<unsigned char>(text.at(i)));
    std::string encoded(static_cast<size_t>(base64EncodedLength(count)), '\0');
    base64Encode(bytes.data(), count, &encoded[0]);
    return XCWString(encoded.c_str());
}

} // namespace

bool XCProcessHttpRequestPutSystem::applySetupToEngineFile(const JsonValue& root, XmlDocument& engine,
                                                           bool& languageChanged) {
    languageChanged = false;
    XmlNode* node = engine.getRoot();
    if (node == nullptr)
        node = engine.createRoot(L"engine");
    bool changed = false;
    struct EngineField {
        const wchar_t* path;
        const wchar_t* child;
        const wchar_t* fallback;
    };
    static const EngineField fields[] = {{L"locale/currency", L"currency", L"EUR"},
                                         {L"locale/language", L"language", L"en"},
                                         {L"time/timezone", L"timezone", L"UTC"},
                                         {L"security/user", L"user", L""},
                                         {L"security/passwd", L"password", L""}};
    for (const EngineField& f : fields) {
        const JsonValue* value = const_cast<JsonValue&>(root).findByPath(f.path);
        if (value == nullptr || value->getKind() != JsonValue::KindString)
            continue;
        XCWString stored;
        node->getChildText(stored, f.child, f.fallback);
        // The engine file keeps its password in base64: the password given
        // goes in that form, or the server would read another one.
        const XCWString given = std::wcscmp(f.child, L"password") == 0
                                    ? base64OfEngineFilePassword(value->getString())
                                    : value->getString();
        if (stored.equals(given.data()))
            continue;
        node->setChildText(f.child, given);
        changed = true;
        if (std::wcscmp(f.child, L"language") == 0)
            languageChanged = true;
    }
    const JsonValue* passwd = const_cast<JsonValue&>(root).findByPath(L"security/passwd");
    if (passwd != nullptr && passwd->getKind() == JsonValue::KindBool && passwd->getInt() == 0) {
        XCWString user, password;
        node->getChildText(user, L"user", L"");
        node->getChildText(password, L"password", L"");
        if (user.length() > 0 || password.length() > 0) {
            node->setChildText(L"user", L"");
            node->setChildText(L"password", L"");
            changed = true;
        }
    }
    return changed;
}

int XCProcessHttpRequestPutSystem::answerSetupJson() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kPutSystemArea))
        return finish();
    const int length = getBodyLength();
    if (length > kSetupBodyLimit) {
        getResponse()->writeHeader(413, 0);
        return finish();
    }
    if (length <= 5 || std::strncmp(getBody(), "setup=", 6) != 0) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    XCString encoded;
    encoded.assignChars(getBody() + 6, length - 6);
    XCString decoded;
    urlDecode(decoded, encoded);
    JsonDocument json;
    if (!json.parse(decoded.data()) || json.getRoot() == nullptr) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    // Every value is checked before the answer: a setting that is not of its
    // field's form refuses the whole document and nothing is written.
    SystemConfRecord before;
    loadSystemConf(before);
    SystemConfRecord after = before;
    if (!applySetupToSystemConf(*json.getRoot(), after)) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    // A password the engine file cannot keep is refused, not stored as
    // another one that would lock the editor out.
    const JsonValue* passwd = const_cast<JsonValue&>(*json.getRoot()).findByPath(L"security/passwd");
    if (passwd != nullptr && passwd->getKind() == JsonValue::KindString &&
        !fitsEngineFilePassword(passwd->getString())) {
        static const char kRefusal[] = "The password cannot be kept: the engine file holds a password of "
                                       "characters up to U+00FF only";
        getResponse()->setContentType("text/plain");
        getResponse()->writeHeader(400, XCHttpResponse::FlagContentLength,
                                   static_cast<int>(sizeof(kRefusal) - 1));
        getResponse()->writeText(kRefusal);
        return finish();
    }
    // The set-up is written into the engine file and applied by a reload (or
    // a start): an engine file that cannot be read would be replaced by one
    // holding only these settings, and a reload over any file that cannot be
    // read is refused. Nothing is written then.
    int result = 0;
    if (!configFilesUsable(kEveryConfigFile, result))
        return result;
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength, 0);
    result = finish();
    XCClock::sleepMs(kSetupApplyDelayMs);

    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XmlDocument engine;
    if (!engine.load(L"/mnt/f1/engine.xml") || engine.getRoot() == nullptr) {
        // Broken since the check: still not replaced.
        const XCString unusable = hooks != nullptr ? hooks->configFileRefusal(kEngineConfigFile) : XCString();
        if (!unusable.isEmpty()) {
            logMessage(LogErr, L"The set-up is not applied, %s", unusable.data());
            return result;
        }
        engine.clear();
        engine.createRoot(L"engine");
        engine.setPath(L"/mnt/f1/engine.xml");
    }
    if (!after.equals(before) && writeSystemConf(after))
        spawnProcess({"/usr/bin/new-system-conf"}, true, 0);
    bool languageChanged = false;
    if (applySetupToEngineFile(*json.getRoot(), engine, languageChanged) && engine.save()) {
        if (languageChanged) {
            spawnProcess({"/sbin/reboot"}, true, 0);
        } else {
            if (hooks != nullptr && hooks->reloadEngine(true))
                postSystemEvent(new SystemEventEngineComReset(), XCWString(L""));
        }
    }
    return result;
}

bool XCProcessHttpRequestPutSystem::removeFolderTreeNoFollow(const std::string& folder) {
    std::string host = XCHostPath::map(folder);
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(host.c_str()) == 0;
    // Walks with descriptors opened without following links, so that a link
    // planted inside never leads the removal out of the folder.
    struct Walker {
        static bool removeContents(int dirFd) {
            DIR* dir = ::fdopendir(dirFd);
            if (dir == nullptr) {
                ::close(dirFd);
                return false;
            }
            bool ok = true;
            std::vector<std::string> names;
            while (const struct dirent* entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            const int fd = ::dirfd(dir);
            for (const std::string& name : names) {
                struct stat child;
                if (::fstatat(fd, name.c_str(), &child, AT_SYMLINK_NOFOLLOW) != 0) {
                    ok = false;
                    continue;
                }
                if (S_ISDIR(child.st_mode)) {
                    const int sub =
                        ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub < 0 || !removeContents(sub))
                        ok = false;
                    if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0)
                        ok = false;
                } else if (::unlinkat(fd, name.c_str(), 0) != 0) {
                    ok = false;
                }
            }
            ::closedir(dir);
            return ok;
        }
    };
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = Walker::removeContents(fd);
    return ::rmdir(host.c_str()) == 0 && ok;
}

int XCProcessHttpRequestPutSystem::deleteIndexFiles(const std::string& dataFolder) {
    int deleted = 0;
    const int data =
        ::open(XCHostPath::map(dataFolder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (data < 0)
        return 0;
    auto subfolders = [](int fd) {
        std::vector<std::string> names;
        const int copy = ::dup(fd);
        DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
        if (dir == nullptr) {
            if (copy >= 0)
                ::close(copy);
            return names;
        }
        while (const struct dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
        return names;
    };
    for (const std::string& year : subfolders(data)) {
        const int yearFd = ::openat(data, year.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (yearFd < 0)
            continue;
        for (const std::string& month : subfolders(yearFd)) {
            const int monthFd =
                ::openat(yearFd, month.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (monthFd < 0)
                continue;
            for (const std::string& name : subfolders(monthFd)) {
                const size_t dot = name.rfind('.');
                if (dot == std::string::npos || dot + 1 >= name.size() || name[dot + 1] != 'i')
                    continue;
                struct stat st;
                if (::fstatat(monthFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
                    continue;
                if (::unlinkat(monthFd, name.c_str(), 0) == 0)
                    ++deleted;
            }
            ::close(monthFd);
        }
        ::close(yearFd);
    }
    ::close(data);
    return deleted;
}
