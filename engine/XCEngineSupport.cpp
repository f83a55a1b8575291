#include "engine/XCEngineSupport.h"

#include "engine/DaemonLog.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "engine/EngineMessagingSupport.h"
#include "engine/EngineEventsCatalog.h"
#include "engine/EngineEventTraffic.h"
#include "engine/XCSecurityResource.h"
#include "foundation/sys/BuildVersion.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "events/EventActionMailQueue.h"
#include "events/EventActionSmsQueue.h"
#include "engine/DataFolderMaintenance.h"
#include "engine/EngineChargeAccessDirectory.h"
#include "engine/EngineDriverApplicationHooks.h"
#include "engine/EngineViewSetupSource.h"
#include "views/framework/XCViewSetupSource.h"
#include "views/generic/GenericModbusView.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "formulas/virtual/XCDriverVirtualGUSERS.h"
#include "formulas/virtual/installVirtualDrivers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <shared_mutex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCSetupCommSystem.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "engine/DefaultXCFG.h"
#include "engine/PortProbes.h"
#include "engine/XCEngineCommandBusFactory.h"
#include "engine/XCEngineHttpHooks.h"
#include "datafiles/recordsets/LoggerRecordStream.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "tables/XCDeviceTableBuilders.h"
#include "engine/XCEngineLock.h"
#include "engine/XCGUsersSupport.h"
#include "engine/XCReportServer.h"
#include "engine/XCScadaServer.h"
#include "engine/XCSecurityManager.h"
#include "engine/XCSecurityUser.h"
#include "engine/XCSystemUsersSupport.h"
#include "engine/XCTelvaroGuids.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/initializeLanguage.h"
#include "events/system/SystemEventSystemStart.h"
#include "events/system/SystemEventSystemStop.h"
#include "events/XCDeviceEventServer.h"
#include "events/XCEventAccess.h"
#include "events/XCEventServer.h"
#include "events/XCEventSystem.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/codec/Base64.h"
#include "foundation/codec/EventsDeliveryProof.h"
#include "foundation/codec/XCCurrency.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageList.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpAuthorization.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "http/wire/XCMd5.h"
#include "formulas/LoggedRowCondition.h"
#include "platform/XCClock.h"
#include "platform/XCFreeMemory.h"

namespace {

// The editor's work folders lie beside the engine's own folders, where only
// the daemon writes, never in the shared "/tmp" where another local user
// could take their names first.
const wchar_t* const kTempCfgFolder = L"/mnt/f1/Temp/Cfg/";
const wchar_t* const kTempImagesFolder = L"/mnt/f1/Temp/Images/";
const int kDefaultHttpPort = 80;
// The HTTP workers without a usable maxHTTPConnections, and the most taken.
const int kDefaultConnectionLimit = 8;
const int kMaxConnectionLimit = 256;
// How many ports the local variant tries before it gives up.
const int kPortSearchTries = 10;

// The address the HTTP server listens on: the local variant serves this
// host only; otherwise the engine file's "address" (an IPv4 address such as
// "127.0.0.1"), every address when it is missing or empty. An address that
// cannot be read serves this host only, so a mistyped value never opens the
// server to the network.
uint32_t listeningAddress(const XmlNode& root, bool local) {
    if (local)
        return htonl(INADDR_LOOPBACK);
    XCWString text;
    root.getChildText(text, L"address", L"");
    if (text.isEmpty())
        return htonl(INADDR_ANY);
    XCString narrow;
    wideToUtf8(narrow, text);
    in_addr parsed{};
    if (::inet_pton(AF_INET, narrow.data(), &parsed) != 1) {
        logMessage(LogErr, L"The engine file's address '%ls' is not an IPv4 address: serving 127.0.0.1 only",
                   text.data());
        return htonl(INADDR_LOOPBACK);
    }
    return parsed.s_addr;
}

#define WIDEN2(x) L##x
#define WIDEN(x) WIDEN2(x)
#define WFILE WIDEN(__FILE__)

// The host name, widened byte by byte; always terminated.
XCWString hostName() {
    char buffer[65] = {0};
    if (::gethostname(buffer, sizeof buffer - 1) != 0)
        buffer[0] = '\0';
    buffer[sizeof buffer - 1] = '\0';
    XCWString out;
    for (const char* p = buffer; *p; ++p)
        out.appendChar(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return out;
}

// The text of a base64 password: the decoded bytes up to the first zero
// byte, one character per byte. The buffer is sized from the input.
XCWString decodePassword(const XCWString& base64) {
    if (base64.isEmpty())
        return XCWString();
    XCString utf8;
    wideToUtf8(utf8, base64);
    const size_t size = static_cast<size_t>(utf8.length()) + 8;
    std::vector<unsigned char> bytes(size, 0);
    base64Decode(bytes.data(), utf8.data(), static_cast<int32_t>(size));
    XCWString out;
    for (size_t i = 0; i < size && bytes[i] != 0; ++i)
        out.appendChar(static_cast<wchar_t>(bytes[i]));
    return out;
}

// A two-letter language code the system knows.
bool isKnownLanguageCode(const XCWString& code) {
    if (code.length() != 2)
        return false;
    const char narrow[3] = {static_cast<char>(code.at(0) < 128 ? code.at(0) : '?'),
                            static_cast<char>(code.at(1) < 128 ? code.at(1) : '?'), '\0'};
    return getLanguageIdByCode(narrow) >= 0;
}

XCWString withFinalSeparator(const XCWString& folder) {
    if (folder.endsWith(L"/") || folder.endsWith(L"\\"))
        return folder;
    return concat(folder, L"/");
}

XCWString enginePath() {
    return concat(XCWString(XCEngineSupport::kBaseFolder), XCEngineSupport::kEngineFile);
}

// Saves the engine file; false, logged, when it could not be written, or
// when the file is present but cannot be used (it is then left as it is).
bool saveEngineFile(XmlDocument& doc) {
    const XCString unusable = unusableFileReason(enginePath());
    if (!unusable.isEmpty()) {
        logMessage(LogErr, L"ENGINE FILE NOT SAVED, %s", unusable.data());
        return false;
    }
    if (doc.save())
        return true;
    logMessage(LogErr, L"ENGINE FILE NOT SAVED %ls:%d", WFILE, __LINE__);
    return false;
}

} // namespace

namespace {
// The event server asks the engine's access check: the request's user
// against the events group's resource (with access control off everything
// is granted).
class EngineEventAccess : public XCEventAccess {
public:
    bool grants(int kind, const XCWString& id, const XCHttpRequestHeader& head) const override {
        return grantsWithBody(kind, id, head, "");
    }
    bool grantsWithBody(int kind, const XCWString& id, const XCHttpRequestHeader& head,
                        const char* bodyDigest) const override {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        return hooks != nullptr && hooks->checkResourceAccess(kind, id.data(), head, bodyDigest);
    }
    bool isSecurityEnabled() const override { return ::isSecurityEnabled(); }
    bool userExists(const XCWString& user) const override {
        return XCSecurityManager::getInstance().findUser(user, KindActive) != nullptr;
    }
    bool userGrants(int kind, const XCWString& id, const XCWString& user) const override {
        const XCSecurityManager& manager = XCSecurityManager::getInstance();
        if (!manager.isEnabled())
            return true;
        const XCSecurityManager::UserPtr found = manager.findUser(user, kind);
        return found != nullptr && manager.userHasRight(XCSecurityResource(kind, id), *found);
    }
    bool isEditingLogin(const XCHttpRequestHeader& head, const char* bodyDigest) const override {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        return hooks != nullptr &&
               hooks->checkResourceAccess(XCSecurityResource::KindEdition, L"EDITION", head, bodyDigest);
    }
    XCWString requestUser(const XCHttpRequestHeader& head) const override {
        XCWString out;
        utf8ToWide(out, head.getAuthorization().getUsername());
        return out;
    }
    XCString listenerKeyOfLogin(const XCHttpRequestHeader& head, const char* bodyDigest,
                                bool& editor) const override {
        editor = false;
        const XCHttpAuthorization& authorization = head.getAuthorization();
        if (authorization.getScheme() != XCHttpAuthorization::SchemeDigest ||
            !authorization.getRealm().equals("Telvaro") || !(authorization.getUri() == head.getTarget()))
            return XCString();
        const XCSecurityManager& manager = XCSecurityManager::getInstance();
        const XCWString name = requestUser(head);
        const char* entityHash = bodyDigest != nullptr && bodyDigest[0] != '\0' ? bodyDigest : nullptr;
        // A user of the user table first, the editing user after it.
        for (int kind : {static_cast<int>(XCSecurityResource::KindSystem),
                         static_cast<int>(XCSecurityResource::KindEdition)}) {
            const XCSecurityManager::UserPtr user = manager.findUser(name, kind);
            if (user == nullptr)
                continue;
            XCString password;
            wideToUtf8(password, user->getPassword());
            if (!authorization.verifyResponse(password.data(), entityHash, XCHttpAuthorization::AllowDigest))
                continue;
            const std::string secret = std::string(authorization.getUsername().data()) + ":" +
                                       authorization.getRealm().data() + ":" + password.data();
            char ha1[33];
            md5Hex(secret.data(), secret.size(), ha1);
            editor = kind == XCSecurityResource::KindEdition;
            return EventsDeliveryProof::keyFromLogin(XCString(ha1), authorization.getNonce(),
                                                     authorization.getCnonce(), authorization.getNc());
        }
        return XCString();
    }
};

// The system's user table as the users-by-charger driver reads it.
bool chargeUserExists(const XCWString& id) {
    const XCSystemUsersSupport* users = XCSystemUsersSupport::getInstance();
    const XCSystemUser* user = nullptr;
    return users != nullptr && users->findUser(id, user);
}

bool chargeUserCaption(const XCWString& id, XCWString& caption) {
    const XCSystemUsersSupport* users = XCSystemUsersSupport::getInstance();
    const XCSystemUser* user = nullptr;
    if (users == nullptr || !users->findUser(id, user))
        return false;
    if (!user->getParam("NAME", 0, caption) || caption.isEmpty())
        caption = user->getName();
    return true;
}

bool chargeUserTags(const XCWString& id, std::vector<XCGUsersTag>& tags) {
    const XCSystemUsersSupport* users = XCSystemUsersSupport::getInstance();
    const XCSystemUser* user = nullptr;
    if (users == nullptr || !users->findUser(id, user))
        return false;
    XCSystemUser::SParam idType, nameType;
    const int ids = users->findParameterType("TAGID", idType) ? idType.maxElements : 0;
    const int names = users->findParameterType("TAGNAME", nameType) ? nameType.maxElements : 0;
    int count = ids <= 0 ? names : (names > ids ? names : ids);
    // Items the user does not hold give no tag: the walk stops after the
    // last one held, whatever the types allow.
    const int held = std::max(user->getParamItemEnd("TAGID"), user->getParamItemEnd("TAGNAME"));
    if (count > held)
        count = held;
    for (int i = 0; i < count; ++i) {
        XCGUsersTag tag;
        if (user->getParam("TAGID", i, tag.id) && user->getParam("TAGNAME", i, tag.name))
            tags.push_back(tag);
    }
    return true;
}

// How long shutdown waits for a mail or SMS sender in the middle of a run.
constexpr uint32_t kMessagingStopMs = 15000;
} // namespace

const wchar_t* const XCEngineSupport::kVersion = L"4.29.0";
const wchar_t* const XCEngineSupport::kBaseFolder = L"/mnt/f1/";
const wchar_t* const XCEngineSupport::kEngineFile = L"engine.xml";

XCEngineSupport::XCEngineSupport()
    : XCInstancePointer<XCEngineSupport>(this, false), m_setup(new XCTelvaroSetup()),
      m_defaultCfg(new DefaultXCFG()), m_systemUsers(new XCSystemUsersSupport()),
      m_userGroups(new XCGUsersSupport()), m_systemEvents(new XCSystemEventsServer()),
      m_eventServer(new XCEventServer()), m_commSystem(new XCCommSystem()),
      m_scadaServer(new XCScadaServer()), m_reportServer(new XCReportServer()),
      m_httpServer(new XCHttpServer()), m_guids(new XCTelvaroGuids()),
      m_deviceEvents(new XCDeviceEventServer()), m_engineLock(new XCEngineLock()),
      m_httpHooks(new XCEngineHttpHooks()), m_deviceTables(new XCDeviceTableBuilders()),
      m_commandBuses(new XCEngineCommandBusFactory()), m_httpCallback(nullptr),
      m_httpConnectionLimit(kDefaultConnectionLimit), m_httpAddress(htonl(INADDR_ANY)) {
    publishInstance();
    // A reload's turn ends the answers that wait on their clients.
    m_engineLock->setTakenNotice(&XCParkedAnswer::endClientWaits);
    // And the long answers of users who read them, at their next slice.
    LoggerRecordStream::setSliceWatch(&XCParkedAnswer::answerGoesOn);
    m_setup->setProgramCode(0);
    // Every driver type of this build is registered now, in the main
    // thread, before any service looks a type up.
    modelRegistry();
    // Condition columns of record sets are compiled by the formula layer.
    installLoggedRowConditions();
    m_messaging.reset(new EngineMessagingSupport(*m_setup, *m_systemUsers));
    XCEventMessagingSupport::install(m_messaging.get());
    // The discriminators and the system variables are made by the formula
    // layer; the disk watch sees the data folder through the engine.
    installVirtualDrivers();
    XCDriverVirtualGUSERS::SystemUsers chargeUsers;
    chargeUsers.hasUser = &chargeUserExists;
    chargeUsers.userTags = &chargeUserTags;
    chargeUsers.userCaption = &chargeUserCaption;
    XCDriverVirtualGUSERS::installSystemUsers(chargeUsers);
    m_chargeAccess.reset(new EngineChargeAccessDirectory());
    m_driverHooks.reset(new EngineDriverApplicationHooks(*m_defaultCfg, *m_guids));
    installDriverApplicationHooks(m_driverHooks.get());
    m_viewSetups.reset(new EngineViewSetupSource(*m_defaultCfg));
    installViewSetupSource(m_viewSetups.get());
    m_eventServer->setAccess(std::make_shared<EngineEventAccess>());
    m_eventsCatalog.reset(new EngineEventsCatalog(*m_eventServer));
    m_eventTraffic.reset(new EngineEventTraffic(*m_setup));
    XCDriverVirtualSystemVariables::DiskWatch watch;
    watch.hasEnoughSpace = &hasEnoughDiskSpace;
    watch.removeOldestMonth = &removeOldestDataMonth;
    watch.minimumBeyondFileSystem = &isDiskMinimumBeyondFileSystem;
    XCDriverVirtualSystemVariables::installDiskWatch(watch);
}

XCEngineSupport::~XCEngineSupport() {
    waitForHttpRestart();
    withdrawInstance();
    m_eventsCatalog.reset();
    m_chargeAccess.reset();
    // No device event is sent again while the engine goes.
    m_deviceEvents->stop();
    m_eventServer->clearEvents();
    m_commSystem->clear(false);
    installDriverApplicationHooks(nullptr);
    installViewSetupSource(nullptr);
    // What the mail and SMS queues still hold is reported while the
    // system events can still be recorded.
    const bool mailStopped = EventActionMailQueue::shutdownProcess(kMessagingStopMs);
    const bool smsStopped = EventActionSmsQueue::shutdownProcess(kMessagingStopMs);
    XCEventMessagingSupport::install(nullptr);
    // A sender still in the middle of a run may hold the support: it is
    // then left alive rather than freed under it.
    if (mailStopped && smsStopped)
        m_messaging.reset();
    else
        (void)m_messaging.release();
    // The users and rights loaded from this engine's application go with it.
    XCSecurityManager::getInstance().clear();
    // The members go in the reverse order of their construction; the HTTP
    // server stops itself.
    m_engineLock.reset();
    m_deviceEvents.reset();
    m_eventTraffic.reset();
    m_httpServer.reset();
    m_reportServer.reset();
    m_scadaServer.reset();
    m_commSystem.reset();
    // The drivers renew the resource stamps through the installed hooks
    // until the communication system has ended them (a remote engine's
    // worker may still be in a request when its bounded stop wait ran
    // out), so the stamps go after it.
    m_guids.reset();
    m_eventServer.reset();
    m_systemEvents.reset();
    m_userGroups.reset();
    m_systemUsers.reset();
    m_defaultCfg.reset();
    m_setup.reset();
}

// ---------------------------------------------------------------------------
// Engine file

namespace {

// The text of an engine-file element without the white space a hand edit
// leaves around it.
std::string trimmedText(const XCString& narrow) {
    const std::string value(narrow.data() != nullptr ? narrow.data() : "");
    const size_t first = value.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string()
                                      : value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// Whether the text is a whole decimal number from least to most, digits
// only (no sign, nothing after them: "8080abc" and "80 80" are none).
bool wholeNumberIn(const std::string& text, long least, long most, long& number) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    number = std::strtol(text.c_str(), nullptr, 10);
    return number >= least && number <= most;
}

} // namespace

int XCEngineSupport::configuredPort(const XmlNode& root, bool local, int serving) {
    // An empty text, no element or 0 mean the default; anything else that is
    // not a port from 1 to 65535 is named, with the port the server takes
    // instead (once for each load: a reload says it as the start did).
    XCWString text;
    root.getChildText(text, L"port", L"");
    XCString narrow;
    wideToUtf8(narrow, text);
    const std::string value(narrow.data() != nullptr ? narrow.data() : "");
    const std::string trimmed = trimmedText(narrow);
    if (trimmed.empty() || trimmed == "0")
        return kDefaultHttpPort;
    long number = 0;
    if (wholeNumberIn(trimmed, 1, 65535, number))
        return static_cast<int>(number);
    const std::string instead =
        serving > 0 ? "the server keeps listening on port " + std::to_string(serving) + " until a restart"
        : local     ? std::string("the server takes a free port")
                    : std::string("the server listens on port 80");
    warn("port \"%s\" of /mnt/f1/engine.xml is not a port number from 1 to 65535: %s\n", value.c_str(),
         instead.c_str());
    return serving > 0 ? serving : kDefaultHttpPort;
}

bool XCEngineSupport::loadEngineCfg() {
    XCTelvaroSetup& setup = *m_setup;
    const bool local = setup.isLocalProduct();
    XmlDocument doc;
    const XCWString path = enginePath();

    if (doc.load(path.data()) && doc.hasRoot()) {
        XmlNode* root = doc.getRoot();
        if (root->findNode(L"id") == nullptr) {
            XCGuid id;
            id.generate();
            root->setChildGuid(L"id", id);
            saveEngineFile(doc);
        }
        if (root->findNode(L"name") == nullptr) {
            root->setChildText(L"name", hostName());
            saveEngineFile(doc);
        }
    } else {
        XmlNode* root = doc.createRoot(L"engine");
        int port = kDefaultHttpPort;
        if (local)
            port = findFreePort(false, false);
        XCGuid id;
        id.generate();
        root->setChildGuid(L"id", id);
        root->setChildText(L"name", hostName());
        root->setChildInt(L"port", port);
        root->setChildText(L"user", L"");
        root->setChildText(L"password", L"");
        root->setChildText(L"timezone", L"");
        root->setChildText(L"currency", L"");
        logMessage(LogEmerg, L"FILE ENGINE.XML CREATED %ls:%d", WFILE, __LINE__);
    }
    XmlNode* root = doc.getRoot();

    XCWString text;
    XCWString password;
    root->getChildText(text, L"user", L"");
    root->getChildText(password, L"password", L"");
    setup.setHttpCredentials(text, decodePassword(password));

    root->getChildText(text, L"language", L"");
    setup.setConfiguredLanguage(isKnownLanguageCode(text) ? text : XCWString());
    // The language the texts are loaded for (at the start, or at a load of
    // the tables).
    if (m_textsLanguage.isEmpty())
        m_textsLanguage = isKnownLanguageCode(text) ? text : XCWString(L"en");
    // A code the system does not know gives the default texts, named at
    // each load; an empty one is the default.
    XCString language;
    wideToUtf8(language, text);
    if (!text.isEmpty() && !isKnownLanguageCode(text)) {
        warn("language \"%s\" of /mnt/f1/engine.xml is not a language code the system knows: the server's "
             "texts are in \"en\"\n",
             language.data());
    }

    // A reload reads the file while the server listens: the server keeps
    // its port (and every request's links with it) until a restart.
    const int serving = m_httpServer->getState() == XCHttpServer::RUNNING ? m_setup->getHttpPort() : 0;
    int port = configuredPort(*root, local, serving);
    if (serving > 0 && port != serving) {
        warn(
            "port %d of /mnt/f1/engine.xml is not applied by a reload: the server keeps listening on port %d "
            "until a restart\n",
            port, serving);
        port = serving;
    }
    const XmlNode* limit = root->findNode(L"maxHTTPConnections");
    const int configured = limit != nullptr ? limit->getTextInt() : kDefaultConnectionLimit;
    setup.setMaxHttpConnections(configured);
    // A worker count the server cannot take (none, more than a box runs, or
    // text after its digits) gives the default, and is named at each load.
    XCString configuredText;
    if (limit != nullptr)
        wideToUtf8(configuredText, limit->getText());
    long workers = kDefaultConnectionLimit;
    const bool usable =
        limit == nullptr || wholeNumberIn(trimmedText(configuredText), 1, kMaxConnectionLimit, workers);
    m_httpConnectionLimit = usable ? static_cast<int>(workers) : kDefaultConnectionLimit;
    if (!usable) {
        warn("maxHTTPConnections \"%s\" of /mnt/f1/engine.xml is not a number of HTTP workers from 1 to %d: "
             "the server runs %d workers\n",
             configuredText.data() != nullptr ? configuredText.data() : "", kMaxConnectionLimit,
             kDefaultConnectionLimit);
    }
    m_httpAddress.store(listeningAddress(*root, local));

    if (local && serving == 0) {
        // The local variant never serves on port 80; a bounded search keeps
        // start-up from looping when no port can be had.
        int tries = 0;
        while (port == kDefaultHttpPort || port <= 0 || !isPortFree(port, false)) {
            if (++tries > kPortSearchTries) {
                logMessage(LogErr, L"NO FREE HTTP PORT FOUND %ls:%d", WFILE, __LINE__);
                return false;
            }
            port = findFreePort(false, false);
        }
        root->setChildInt(L"port", port);
        saveEngineFile(doc);
    }
    setup.setHttpPort(port);

    XmlNode* folders = root->findNode(L"folders");
    if (folders == nullptr) {
        folders = root->addChild(L"folders");
        folders->setChildText(L"cfg", concat(XCWString(kBaseFolder), L"Cfg/"));
        folders->setChildText(L"images", concat(XCWString(kBaseFolder), L"Images/"));
        folders->setChildText(L"data", concat(XCWString(kBaseFolder), L"Data/"));
        saveEngineFile(doc);
    }
    XCWString cfg, images, data;
    folders->getChildText(cfg, L"cfg", L"");
    folders->getChildText(images, L"images", L"");
    folders->getChildText(data, L"data", L"");
    cfg = withFinalSeparator(cfg);
    images = withFinalSeparator(images);
    data = withFinalSeparator(data);
    const XCWString tempCfg(kTempCfgFolder);
    const XCWString tempImages(kTempImagesFolder);
    const XCWString* made[] = {&cfg, &images, &data};
    for (const XCWString* folder : made)
        createParentDirectories(*folder);
    // The work folders are private (0700), so no other user reads the
    // uploads or plants anything in them.
    for (const XCWString* folder : {&tempCfg, &tempImages})
        if (!createPrivateDirectory(*folder))
            logMessage(LogErr, L"Temporary folder '%ls' is not a private folder!", folder->data());
    setup.setCfgPath(cfg);
    setup.setImagesPath(images);
    setup.setDataPath(data);
    setup.setTempPath(tempCfg);
    setup.setTempImagesPath(tempImages);
    setup.setLanguagePath(concat(getShareDirectory(), L"lng/"));

    root->getChildText(text, L"timezone", L"");
    applyConfiguredTimeZone(text);

    root->getChildText(text, L"currency", L"");
    if (text.isEmpty())
        text = L"EUR";
    getCurrency().setCode(text);
    return true;
}

void XCEngineSupport::applyConfiguredTimeZone(const XCWString& name) {
    XCTimeZone& zone = getCurrentTimeZone();
    zone.load(name);
    const XCWString cause(L"zone\t");
    if (name.isEmpty() || zone.isLoaded()) {
        XCWString line(L"Time zone loaded: ");
        line.append(name.isEmpty() ? XCWString(L"UTC") : name);
        line.append(L"; local times are the zone's again");
        clearDataStop(cause, XCWString(), line);
        m_setup->setTimeZoneName(name.isEmpty() ? XCWString(L"UTC") : name);
        return;
    }
    // Local times would silently be UTC under the zone's name: the daemon
    // says that it runs in UTC, and why.
    XCWString line(L"Time zone not loaded: ");
    line.append(name);
    line.append(L" (engine.xml, timezone): ");
    line.append(XCTimeZone::zoneFileProblem(name));
    line.append(L"; the daemon runs in UTC");
    XCWString key(cause);
    key.append(name);
    // Said at the start and again at each reload that reads it, while it
    // lasts.
    if (!raiseDataStop(key, XCWString(), line))
        retellDataStop(key, line);
    m_setup->setTimeZoneName(XCWString(L"UTC"));
}

bool XCEngineSupport::setEngineConfig(int port, const XCWString& user, const XCWString& passwordBase64) {
    XCTelvaroSetup& setup = *m_setup;
    XmlDocument doc;
    const XCWString path = enginePath();
    if (!doc.load(path.data()) || !doc.hasRoot()) {
        doc.createRoot(L"engine");
        doc.setPath(path.data());
    }
    XmlNode* root = doc.getRoot();

    if (port != setup.getHttpPort()) {
        if (!isPortFree(port, !setup.isLocalProduct())) {
            logMessage(LogErr, L"PORT %d UNAVAILABLE %ls:%d", port, WFILE, __LINE__);
            return false;
        }
        root->setChildInt(L"port", port);
    }
    root->setChildText(L"user", user);
    root->setChildText(L"password", passwordBase64);
    // A configured zone that does not load here stays the setting: the
    // file keeps it for a start where its zone file is present.
    if (getCurrentTimeZone().isLoaded() || root->findNode(L"timezone") == nullptr)
        root->setChildText(L"timezone", getCurrentTimeZone().getName());
    root->setChildText(L"currency", getCurrency().getCode());
    // Nothing is applied unless the file holds it: a server running with
    // values its file does not have would fall back at the next start.
    if (!saveEngineFile(doc))
        return false;
    if (port != setup.getHttpPort())
        setup.setHttpPort(port);

    setup.setHttpCredentials(user, decodePassword(passwordBase64));

    restartHttpServerAsync();
    return true;
}

// ---------------------------------------------------------------------------
// Application

void XCEngineSupport::loadApplication() {
    m_setup->renewSystemId();
    m_systemUsers->clear();
    // The events go first: their workers write into the event-variables
    // drivers and their conditions read the other drivers.
    m_eventServer->clearEvents();
    m_commSystem->clear(false);

    loadDefaultCfg();
    m_systemUsers->load();
    // Once the tree is replaced, drivers' threads and requests may edit it
    // again: what the application is loaded from is copied under the
    // document's shared hold, and the copies are read.
    XmlDocument authentication;
    m_defaultCfg->copyNode(L"preferences/authentication", authentication);
    reloadSecurity(authentication.hasRoot() && authentication.getRoot()->getText().equals(L"T"));

    // The device elements are copied one at a time as their drivers are
    // built: a copy of the whole tree, freed only once every driver had been
    // allocated above it, left the process a heap larger by the copy's size
    // (about 65 KiB for a device of 50 variables).
    if (m_defaultCfg->hasNode(L"commSystem")) {
        m_commSystem->loadCommSystem([this](size_t index, XmlDocument& scratch) -> const XmlNode* {
            return m_defaultCfg->copyChildNode(L"commSystem", index, scratch) ? scratch.getRoot() : nullptr;
        });
    }
    m_commSystem->loadParking();
    m_commSystem->loadCalculatedVariables();
    m_commSystem->loadDiscriminators();
    m_commSystem->loadZones();

    m_eventServer->load();
    m_commSystem->createEventsDriver();
    m_deviceEvents->load();

    XmlDocument preferences;
    m_defaultCfg->copyNode(L"preferences", preferences);
    loadPreferences(preferences.getRoot());
    loadUnitSetups();
    nameUnusableViewFiles();
    m_guids->load();
    m_loadedDevicesDigest = devicesDigest();
    m_loadedRightsDigest = rightsDigest();
    // The parsed document's nodes that the packing freed and the scratch
    // copies of the devices leave whole free pages between the blocks that
    // stay: they are given back instead of staying resident until reused.
    giveBackFreeMemory();
}

void XCEngineSupport::nameUnusableViewFiles() {
    const std::vector<XCDriver*> fieldDrivers = m_commSystem->holdFieldDrivers();
    nameUnusableFamiliesFileNeededBy(fieldDrivers);
    for (XCDriver* driver : fieldDrivers)
        releaseDriver(driver);
}

void XCEngineSupport::loadUnitSetups() {
    XmlDocument copy;
    if (!m_defaultCfg->copyNode(L"unitSetups", copy))
        return;
    const XmlNode* setups = copy.getRoot();
    if (const XmlNode* global = setups->findNode(L"globalSetup")) {
        for (auto it = m_commSystem->firstLevelDriversBegin(); it != m_commSystem->firstLevelDriversEnd();
             ++it) {
            (*it)->applyUnits(global);
            (*it)->markChanged();
        }
        for (auto it = m_commSystem->virtualDriversBegin(); it != m_commSystem->virtualDriversEnd(); ++it) {
            (*it)->applyUnits(global);
            (*it)->markChanged();
        }
    }
    for (auto it = setups->childrenBegin(); it != setups->childrenEnd(); ++it) {
        const XmlNode* setup = *it;
        if (!setup->getName().equals(L"unitSetup"))
            continue;
        XCWString driverId;
        setup->getChildText(driverId, L"driverId", L"");
        if (driverId.isEmpty())
            continue;
        XCDriver* driver = findDriver(driverId);
        if (driver == nullptr)
            continue;
        driver->applyUnits(setup);
        driver->markChanged();
        releaseDriver(driver);
    }
}

void XCEngineSupport::reloadApplicationDocument() {
    loadDefaultCfg();
}

void XCEngineSupport::loadDefaultCfg() {
    // Requests still running from before a reload copy from the document
    // under its shared lock; the tree is replaced only while none does.
    std::unique_lock<std::shared_mutex> treeLock(m_defaultCfg->treeMutex());
    clearDefaultCfg();
    const XCWString path = concat(m_setup->getCfgPath(), L"default.xcfg");
    if (!loadDefaultCfgFile(path)) {
        setDefaultCfgPath(path);
        createDefaultCfgRoot(L"main");
    }
    if (!hasDefaultCfgNode(L"information")) {
        XmlNode* information = addDefaultCfgNode(L"information");
        information->setChildText(L"program", m_setup->getProgramName());
        information->setChildText(L"version", kVersion);
    }
    for (const wchar_t* section :
         {L"commSystem", L"deviceGroups", L"viewSetups", L"unitSetups", L"preferences"}) {
        if (!hasDefaultCfgNode(section))
            addDefaultCfgNode(section);
    }
    if (m_setup->isLocalProduct()) {
        XmlNode* preferences = findDefaultCfgNode(L"preferences");
        XCWString save;
        preferences->getChildText(save, L"saveSystemEvents", L"");
        if (!(save == XCWString(L"T"))) {
            preferences->setChildText(L"saveSystemEvents", L"T");
            setDefaultCfgModified();
        }
    }
    saveDefaultCfgIfModified();
}

void XCEngineSupport::loadPreferences(const XmlNode* preferences) {
    const auto find = [preferences](const wchar_t* path) -> const XmlNode* {
        return preferences != nullptr ? preferences->findNode(path) : nullptr;
    };
    m_systemEvents->setDataPath(m_setup->getDataPath());
    m_systemEvents->readPreferences(preferences);
    m_setup->loadSmtpSettings(find(L"smtp"));
    m_setup->loadSmsSettings(find(L"sms"));
    m_setup->loadRssSettings(find(L"rss"));
    XCEventSystem::RssSite site;
    site.url = m_setup->getRssUrl();
    site.httpPort = m_setup->getHttpPort();
    site.languageCode = m_setup->getCurrentLanguage();
    site.programName = m_setup->getProgramName();
    m_eventServer->eventSystem().setRssSite(site);
    m_eventServer->eventSystem().loadRssConfig(find(L"rss"));
    m_setup->loadAuthorizationServer(find(L"authorizationServer"));
    m_setup->loadEventListener(find(L"deviceListeners/deviceListener"));
    m_eventTraffic->loadListenerAddresses(find(L"listenerAddresses"));
    loadDiskManager(find(L"diskManager"));
}

void XCEngineSupport::loadDiskManager(const XmlNode* manager) {
    if (manager != nullptr) {
        XCWString text;
        manager->getChildText(text, L"diskFreeSpace", L"");
        const long long freeSpace = text.isEmpty() ? 0 : std::wcstoll(text.data(), nullptr, 10);
        manager->getChildText(text, L"percentDataRemove", L"");
        // A share that is not a number (NaN) fails every comparison below and
        // stores nothing.
        const float share = static_cast<float>(std::wcstod(text.data(), nullptr) / 100.0);
        if (freeSpace > 0 && share > 0) {
            m_setup->setDiskFreeSpace(freeSpace);
            m_setup->setPercentDataRemove(share);
        } else if (freeSpace > 0 && share <= 0) {
            m_setup->setDiskFreeSpace(freeSpace);
            m_setup->setPercentDataRemove(0.0f);
        } else if (freeSpace <= 0 && share > 0) {
            m_setup->setDiskFreeSpace(0);
            m_setup->setPercentDataRemove(share);
        }
    }
    logMessage(
        LogEmerg,
        L"DiskFreeSpace configured to %lld bytes, and PercentDataRemove to %f perCent. First limit reached "
        L"will indicate starting deleting historical data (zeros are not considered)",
        static_cast<long long>(m_setup->getDiskFreeSpace()),
        static_cast<double>(m_setup->getPercentDataRemove()));
}

void XCEngineSupport::startEngine(bool post) {
    m_commSystem->start();
    if (!m_eventServer->start())
        logMessage(LogErr, L"The event server could not be started!");
    if (post)
        m_systemEvents->post(new SystemEventSystemStart(), XCWString());
}

void XCEngineSupport::stopEngine(bool post, bool stopLines) {
    m_commSystem->stop(stopLines);
    m_eventServer->stop();
    if (post)
        m_systemEvents->post(new SystemEventSystemStop(), XCWString());
}

void XCEngineSupport::reload(bool rereadEngineFile, bool reloadLanguage) {
    // What the reload cannot load is said as the start says it.
    LoadLogScope startLog;
    stopEngine(false, rereadEngineFile);
    if (rereadEngineFile)
        loadEngineCfg();
    if (reloadLanguage) {
        initializeLanguage(m_setup->getLanguagePath());
        const XCWString configured = m_setup->getConfiguredLanguage();
        m_textsLanguage = configured.isEmpty() ? XCWString(L"en") : configured;
    } else {
        nameUnusableLanguageTableAgain();
        if (rereadEngineFile)
            nameKeptLanguage();
    }
    const uint64_t before = m_loadedDevicesDigest;
    const uint64_t rightsBefore = m_loadedRightsDigest;
    loadApplication();
    // Devices edited in the files and reloaded are a change of the devices
    // as an edit through the services is: their stamps are renewed, so a
    // central server that mirrors this one sees it and mirrors them anew.
    if (before != 0 && before != m_loadedDevicesDigest && m_guids) {
        for (int kind : {XCTelvaroGuids::CommSystem, XCTelvaroGuids::Devices, XCTelvaroGuids::DevicesTree})
            m_guids->renewGuid(kind, true);
    }
    // So are users and rights: a central server that mirrors this one
    // reads again what its login may do here.
    if (rightsBefore != 0 && rightsBefore != m_loadedRightsDigest && m_guids) {
        for (int kind : {XCTelvaroGuids::Authoritation, XCTelvaroGuids::UsersDataBase})
            m_guids->renewGuid(kind, true);
    }
    startEngine(false);
}

void XCEngineSupport::nameKeptLanguage() {
    XCWString configured = m_setup->getConfiguredLanguage();
    if (configured.isEmpty())
        configured = L"en";
    if (configured == m_textsLanguage)
        return;
    const XCWString current = m_setup->getCurrentLanguage();
    XCString asked, kept;
    wideToUtf8(asked, configured);
    wideToUtf8(kept, current);
    warn(
        "language \"%s\" of /mnt/f1/engine.xml is not applied by a reload: the server's texts stay in \"%s\" "
        "until a restart\n",
        asked.data(), kept.data());
}

uint64_t XCEngineSupport::rightsDigest() const {
    // FNV-1a over the two files' bytes; a missing file counts as empty.
    uint64_t digest = 14695981039346656037ull;
    const XCWString cfg = m_setup->getCfgPath();
    for (const wchar_t* name : {L"users.xcfg", L"security.xcfg"}) {
        if (FILE* file = fopenW(concat(cfg, name), XCWString(L"rb"))) {
            unsigned char block[4096];
            size_t count = 0;
            while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
                for (size_t i = 0; i < count; ++i) {
                    digest ^= block[i];
                    digest *= 1099511628211ull;
                }
            }
            std::fclose(file);
        }
        digest ^= 0x100u;
        digest *= 1099511628211ull;
    }
    return digest;
}

uint64_t XCEngineSupport::devicesDigest() const {
    // FNV-1a over the written form of the two elements.
    uint64_t digest = 14695981039346656037ull;
    for (const wchar_t* path : {L"commSystem", L"deviceGroups"}) {
        XmlDocument copy;
        XCString text;
        if (m_defaultCfg->copyNode(path, copy) && copy.getRoot() != nullptr)
            copy.getRoot()->writeTo(text);
        for (int32_t i = 0; i < text.length(); ++i) {
            digest ^= static_cast<unsigned char>(text.data()[i]);
            digest *= 1099511628211ull;
        }
        digest ^= 0x100u;
        digest *= 1099511628211ull;
    }
    return digest;
}

XCString XCEngineSupport::configFileRefusal(unsigned files) const {
    if ((files & kEngineConfigFile) != 0) {
        const XCString reason = unusableFileReason(enginePath());
        if (!reason.isEmpty())
            return reason;
    }
    static const struct {
        unsigned file;
        const wchar_t* name;
    } kCfgFolderFiles[] = {{kApplicationConfigFile, L"default.xcfg"}, {kSecurityConfigFile, L"security.xcfg"},
                           {kUsersConfigFile, L"users.xcfg"},         {kEventsConfigFile, L"default.xeve"},
                           {kTimeTablesConfigFile, L"default.xtmt"},  {kParkingConfigFile, L"default.xpark"}};
    const XCWString cfg = m_setup->getCfgPath();
    for (const auto& entry : kCfgFolderFiles) {
        if ((files & entry.file) == 0)
            continue;
        const XCString reason = unusableFileReason(concat(cfg, entry.name));
        if (!reason.isEmpty())
            return reason;
    }
    return XCString();
}

XCString XCEngineSupport::engineFileRefusal() const {
    return configFileRefusal(kEngineConfigFile);
}

XCString XCEngineSupport::applicationFilesRefusal() const {
    return configFileRefusal(kLoadedCfgFolderFiles);
}

XCString XCEngineSupport::reloadRefusal() const {
    const XCString refusal = configFileRefusal(kEveryConfigFile);
    if (!refusal.isEmpty())
        return refusal;
    // The driver descriptions the start could not go without: the start
    // refuses a file that does not read, so does the reload.
    std::string description = XCDriverTypeTable::unreadableGatewayChildrenFile();
    if (description.empty())
        description = unreadableDriverDescription();
    if (!description.empty())
        return XCString(description.c_str());
    return XCCommSystem::virtualDriverFilesRefusal();
}

XCString XCEngineSupport::loadedSummary() const {
    const XCCommSystem::LoadedVirtualDrivers loaded = m_commSystem->loadedVirtualDrivers();
    const auto count = [](int n, const char* one, const char* many) {
        return XCString(std::to_string(n).c_str()) + " " + (n == 1 ? one : many);
    };
    return count(loaded.calculatedVariablesGroups, "calculated variables group",
                 "calculated variables groups") +
           ", " + count(loaded.zones, "zone", "zones") + ", " +
           count(loaded.discriminators, "discriminator", "discriminators");
}

void XCEngineSupport::applySetupCommSystem(XCHttpTaskProgress& progress, bool stopLines,
                                           XmlDocument& answer) {
    LoadLogScope startLog;
    stopEngine(false, stopLines);
    if (stopLines) {
        m_commSystem->clear(true);
        // The lines and devices of the new configuration are brought to
        // their common speed on a scratch copy of the application document,
        // which then holds the serial lines' new "comBaudRate".
        XmlDocument scratch;
        const XCWString path = concat(m_setup->getCfgPath(), L"default.xcfg");
        if (scratch.load(path.data())) {
            XmlNode* commSystem = scratch.getRoot() ? scratch.getRoot()->findNode(L"commSystem") : nullptr;
            if (commSystem != nullptr) {
                progress.setPercentDone(0);
                std::unique_ptr<XCSetupCommSystem> setup(new XCSetupCommSystem());
                setup->buildJobs(commSystem);
                setup->run(progress, answer);
                if (!scratch.save())
                    logMessage(LogErr, L"The line set-up could not save '%ls'", path.data());
                setup.reset();
            }
        }
    }
    loadApplication();
    if (XmlNode* root = answer.getRoot())
        root->setChildText(L"isValid", L"T");
    startEngine(false);
}

// ---------------------------------------------------------------------------
// HTTP server

bool XCEngineSupport::startHttpServer(int connectionLimit) {
    const int port = m_setup->getHttpPort();
    m_httpConnectionLimit = connectionLimit;
    const uint32_t address = m_httpAddress.load();
    const XCWString banner = concat(XCWString(L"Telvaro v"), buildVersionWide());
    logMessage(LogAlert, L"Starting '%ls' web server at port %d...", banner.data(), port);
    XCString bannerUtf8;
    wideToUtf8(bannerUtf8, banner);
    m_httpServer->configure(m_httpCallback, bannerUtf8.data(), port, connectionLimit);
    m_httpServer->setLongAnswerTest(m_httpLongAnswers);
    m_httpServer->setForwardTest(m_httpForwards);
    if (!m_httpServer->start(address, true)) {
        logMessage(LogErr, L"%s", httpStartFailureText().data());
        return false;
    }
    logMessage(LogAlert, L"Listening on %s", httpListeningText().data());
    return true;
}

XCString XCEngineSupport::httpStartFailureText() const {
    const int error = m_httpServer->getStartError();
    const char* reason = error != 0 ? std::strerror(error) : "the server could not be started";
    return XCString("Cannot listen on ") + httpListeningText() + ": " + reason;
}

XCString XCEngineSupport::httpListeningText() const {
    in_addr shown{};
    shown.s_addr = m_httpAddress.load();
    char text[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &shown, text, sizeof text);
    return XCString(text) + ":" + std::to_string(m_setup->getHttpPort()).c_str();
}

void XCEngineSupport::stopHttpServer() {
    m_httpServer->stop();
}

void XCEngineSupport::restartHttpServerAsync() {
    std::lock_guard<std::mutex> lock(m_restartMutex);
    if (m_restartThread.joinable())
        m_restartThread.join();
    m_restartThread = std::thread([this]() {
        try {
            XCClock::sleepMs(1000);
            stopHttpServer();
            // A failure is logged by the start.
            startHttpServer(m_httpConnectionLimit);
        } catch (...) {
            logMessage(LogErr, L"HTTP SERVER RESTART FAILED %ls:%d", WFILE, __LINE__);
        }
    });
}

void XCEngineSupport::waitForHttpRestart() {
    std::lock_guard<std::mutex> lock(m_restartMutex);
    if (m_restartThread.joinable())
        m_restartThread.join();
}

// ---------------------------------------------------------------------------
// Application document

void XCEngineSupport::clearDefaultCfg() {
    m_defaultCfg->clearAll();
}

bool XCEngineSupport::loadDefaultCfgFile(const XCWString& path) {
    if (!m_defaultCfg->loadFile(path.data()))
        return false;
    // The drivers hold the devices' variables; the document keeps their
    // lists packed until a copy or a save restores them.
    m_defaultCfg->packDeviceLists();
    return true;
}

void XCEngineSupport::setDefaultCfgPath(const XCWString& path) {
    m_defaultCfg->setPath(path.data());
}

XmlNode* XCEngineSupport::createDefaultCfgRoot(const wchar_t* name) {
    XmlNode* root = m_defaultCfg->createRoot(name);
    m_defaultCfg->setModified(true);
    return root;
}

XmlNode* XCEngineSupport::addDefaultCfgNode(const wchar_t* name) {
    XmlNode* root = m_defaultCfg->getRoot();
    if (root == nullptr)
        root = createDefaultCfgRoot(L"main");
    m_defaultCfg->setModified(true);
    return root->addChild(name);
}

bool XCEngineSupport::hasDefaultCfgNode(const wchar_t* path) {
    return findDefaultCfgNode(path) != nullptr;
}

XmlNode* XCEngineSupport::findDefaultCfgNode(const wchar_t* path) {
    return m_defaultCfg->findNode(path);
}

void XCEngineSupport::setDefaultCfgModified() {
    m_defaultCfg->setModified(true);
}

bool XCEngineSupport::saveDefaultCfgIfModified() {
    if (!m_defaultCfg->isModified())
        return true;
    if (m_defaultCfg->save())
        return true;
    logMessage(LogErr, L"APPLICATION FILE NOT SAVED %ls:%d", WFILE, __LINE__);
    return false;
}
