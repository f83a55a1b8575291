#include "engine/XCSecurityManager.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "engine/DefaultXCFG.h"
#include "engine/XCSecurityProfile.h"
#include "engine/XCSecurityResource.h"
#include "engine/XCSecurityUser.h"
#include "http/wire/XCHttpClientManager.h"
#include "engine/XCSystemUsersSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/text/FileLookup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpAuthorization.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"

typedef std::shared_ptr<XCSecurityUser> MutableUser;

struct XCSecurityManager::Generation {
    // Both sorted by name.
    std::vector<UserPtr> users;
    std::vector<UserPtr> editionUsers;
    std::vector<ProfilePtr> profiles;
    bool enabled = false;
    XCWString systemUserName;
    XCWString systemUserPassword;
};

namespace {

const wchar_t* const kNoGroupEvents = L"22222222-2222-2222-2222-222222222222";

bool byName(const XCSecurityManager::UserPtr& a, const XCSecurityManager::UserPtr& b) {
    return a->getName() < b->getName();
}

XCWString childText(const XmlNode& node, const wchar_t* path) {
    XCWString out;
    node.getChildText(out, path, L"");
    return out;
}

XCWString newSecurityGuidText() {
    char text[40];
    XCGuid::makeRandom().toText(text);
    return XCWString(text);
}

// The id can stand as the value of a qualified path step or in a file-name
// pattern without changing what they mean.
bool isPlainId(const XCWString& id) {
    if (!isPlainLookupName(id))
        return false;
    for (int32_t i = 0; i < id.length(); ++i) {
        const wchar_t c = id.at(static_cast<uint32_t>(i));
        if (c == L'?' || c == L'=')
            return false;
    }
    return true;
}

// The device element of the communication-system tree with that id, else
// with that name; the last such element in document order, searched
// through "childDevices" at any depth.
const XmlNode* findDeviceElement(const XmlNode& commSystem, const XCWString& text) {
    const XmlNode* byId = nullptr;
    const XmlNode* byName = nullptr;
    std::vector<const XmlNode*> pending;
    // Each node's children go on the stack last first, so they come off it
    // in document order.
    const auto pushChildren = [&pending](const XmlNode& node) {
        const size_t first = pending.size();
        pending.insert(pending.end(), node.childrenBegin(), node.childrenEnd());
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    pushChildren(commSystem);
    while (!pending.empty()) {
        const XmlNode* device = pending.back();
        pending.pop_back();
        if (device->childTextEquals(L"id", text.data()))
            byId = device;
        if (device->childTextEquals(L"name", text.data()))
            byName = device;
        if (const XmlNode* children = device->findNode(L"childDevices")) {
            pushChildren(*children);
        }
    }
    return byId != nullptr ? byId : byName;
}

// The name part of the configuration file id + "." + name + "." +
// extension.
bool findCfgName(const XCWString& folder, const XCWString& id, const wchar_t* extension, XCWString& name) {
    if (!isPlainId(id))
        return false;
    XCWString pattern = concat(folder, id);
    pattern += L".*.";
    pattern += extension;
    XCWString title;
    if (!findFirstFileTitle(pattern, title))
        return false;
    const int32_t dot = title.reverseFind(L'.');
    if (dot < 0)
        name = title;
    else
        name.assignTail(title, dot + 1);
    return true;
}

// What a resource type of "security.xcfg" grants: its kind, and which
// further ids of the same kind it adds besides its own id.
enum Extra {
    ExtraNone,
    ExtraDeviceName,      // the device's name from the application document
    ExtraReportName,      // the name of the report file of that id
    ExtraScreenName,      // the name of the screen file of that id
    ExtraGroupEvents,     // the names of the events of that event group
    ExtraParkingEvents,   // the names of every parking event
    ExtraParkingCounter,  // only the counter's name, not the id
    ExtraSystemEvents,    // "R$SYS" for the id "SystemEvents", nothing else
    ExtraCalculatedGroup, // "R$CAL_" and the group's name
    ExtraZone,            // "R$ZONE_" and the zone's name
    ExtraDiscriminator    // kinds 2 and 20 with "R$DISC_" and its name
};

struct TypeRule {
    const wchar_t* type;
    int kind;
    Extra extra;
    bool parkingOnly;
};

const TypeRule kTypeRules[] = {
    {L"Device", XCSecurityResource::KindDevice, ExtraDeviceName, false},
    {L"DeviceForce", XCSecurityResource::KindDeviceForce, ExtraDeviceName, false},
    {L"DeviceConfig", XCSecurityResource::KindDeviceConfig, ExtraDeviceName, false},
    {L"Report", XCSecurityResource::KindReport, ExtraReportName, false},
    {L"Screen", XCSecurityResource::KindScreen, ExtraScreenName, false},
    {L"Force", XCSecurityResource::KindForce, ExtraScreenName, false},
    {L"Event", XCSecurityResource::KindEvent, ExtraNone, false},
    {L"EventAcknowledge", XCSecurityResource::KindEventAcknowledge, ExtraNone, false},
    {L"EventActived", XCSecurityResource::KindEventActived, ExtraNone, false},
    {L"EventNotified", XCSecurityResource::KindEventNotified, ExtraNone, false},
    {L"EventLogger", XCSecurityResource::KindEventLogger, ExtraNone, false},
    {L"EventActions", XCSecurityResource::KindEventActions, ExtraNone, false},
    {L"EventVariables", XCSecurityResource::KindEventVariables, ExtraGroupEvents, false},
    {L"ParkingEventAcknowledge", XCSecurityResource::KindEventAcknowledge, ExtraNone, true},
    {L"ParkingEventActived", XCSecurityResource::KindEventActived, ExtraNone, true},
    {L"ParkingEventNotified", XCSecurityResource::KindEventNotified, ExtraNone, true},
    {L"ParkingEventLogger", XCSecurityResource::KindEventLogger, ExtraNone, true},
    {L"ParkingEventVariables", XCSecurityResource::KindEventVariables, ExtraParkingEvents, true},
    {L"ParkingCounter", XCSecurityResource::KindParkingCounter, ExtraParkingCounter, true},
    {L"RemoteEventAcknowledge", XCSecurityResource::KindRemoteEventAcknowledge, ExtraNone, false},
    {L"RemoteEventActived", XCSecurityResource::KindRemoteEventActived, ExtraNone, false},
    {L"RemoteEventNotified", XCSecurityResource::KindRemoteEventNotified, ExtraNone, false},
    {L"RemoteEventLogger", XCSecurityResource::KindRemoteEventLogger, ExtraNone, false},
    {L"Special", XCSecurityResource::KindDevice, ExtraSystemEvents, false},
    {L"CalculatedVariables", XCSecurityResource::KindDevice, ExtraCalculatedGroup, false},
    {L"CalculatedVariablesForce", XCSecurityResource::KindDeviceForce, ExtraCalculatedGroup, false},
    {L"Zone", XCSecurityResource::KindDevice, ExtraZone, false},
    {L"ZoneForce", XCSecurityResource::KindDeviceForce, ExtraZone, false},
    {L"ZoneConfig", XCSecurityResource::KindDeviceConfig, ExtraZone, false},
    {L"Discriminator", XCSecurityResource::KindDevice, ExtraDiscriminator, false},
};

// The rule of a type text (exact, case-sensitive); null for other texts.
const TypeRule* findTypeRule(const XCWString& type) {
    for (const TypeRule& rule : kTypeRules) {
        if (type.equals(rule.type))
            return &rule;
    }
    return nullptr;
}

// Reads "security.xcfg" and its companion files into a new generation.
class SecurityLoader {
public:
    SecurityLoader(const XCSecurityManager::Sources& sources, XCSecurityManager::Generation& generation,
                   const XCWString& anonymousPassword)
        : m_sources(sources), m_generation(generation), m_anonymousPassword(anonymousPassword) {}

    bool load() {
        XmlDocument document;
        const XCWString path = concat(m_sources.cfgFolder, L"security.xcfg");
        if (!document.load(path.data()) || !document.hasRoot())
            return false;
        const XmlNode* security = document.findNode(L"security");
        if (security == nullptr)
            return false;
        m_calculated = loadCompanion(L"default.xcal");
        m_parking = loadCompanion(L"default.xpark");
        m_events = loadCompanion(L"default.xeve");
        m_zones = loadCompanion(L"zones.xcfg");

        loadProfiles(*security);
        XCSecurityUser::ProfileList anonymousProfiles;
        loadAnonymousUser(*security, anonymousProfiles);
        loadUsers(*security, anonymousProfiles);
        std::sort(m_generation.users.begin(), m_generation.users.end(), byName);
        return true;
    }

private:
    std::unique_ptr<XmlDocument> loadCompanion(const wchar_t* name) {
        std::unique_ptr<XmlDocument> document(new XmlDocument());
        const XCWString path = concat(m_sources.cfgFolder, name);
        if (!document->load(path.data()) || !document->hasRoot())
            return nullptr;
        return document;
    }

    void loadProfiles(const XmlNode& security) {
        const XmlNode* profiles = security.findNode(L"profiles");
        if (profiles == nullptr)
            return;
        for (auto it = profiles->childrenBegin(); it != profiles->childrenEnd(); ++it) {
            const XmlNode& element = **it;
            const XCWString name = childText(element, L"name");
            const XmlNode* resources = element.findNode(L"resources");
            if (name.isEmpty() || resources == nullptr)
                continue;
            std::shared_ptr<XCSecurityProfile> profile(new XCSecurityProfile(name));
            profile->addResource(XCSecurityResource(XCSecurityResource::KindSystem, L"SYSTEM"));
            for (auto r = resources->childrenBegin(); r != resources->childrenEnd(); ++r) {
                const XCWString id = childText(**r, L"id");
                if (!id.isEmpty())
                    grant(*profile, childText(**r, L"type"), id);
            }
            m_profiles.push_back(profile);
        }
        std::sort(m_profiles.begin(), m_profiles.end(),
                  [](const std::shared_ptr<XCSecurityProfile>& a,
                     const std::shared_ptr<XCSecurityProfile>& b) { return a->getName() < b->getName(); });
        for (const auto& profile : m_profiles)
            m_generation.profiles.push_back(profile);
    }

    // Adds what one resource of a profile grants.
    void grant(XCSecurityProfile& profile, const XCWString& type, const XCWString& id) {
        const TypeRule* rule = findTypeRule(type);
        if (rule == nullptr || (rule->parkingOnly && !m_sources.parking))
            return;
        const int kind = rule->kind;
        switch (rule->extra) {
        case ExtraNone:
            add(profile, kind, id);
            break;
        case ExtraDeviceName:
            grantDevice(profile, kind, id);
            break;
        case ExtraReportName:
            grantNamedFile(profile, kind, id, L"xrpt");
            break;
        case ExtraScreenName:
            grantNamedFile(profile, kind, id, L"xscn");
            break;
        case ExtraGroupEvents:
            grantEventVariables(profile, id);
            break;
        case ExtraParkingEvents:
            grantParkingEvents(profile, id);
            break;
        case ExtraParkingCounter:
            grantParkingCounter(profile, id);
            break;
        case ExtraSystemEvents:
            if (id.equals(L"SystemEvents"))
                add(profile, kind, XCWString(L"R$SYS"));
            break;
        case ExtraCalculatedGroup:
            grantGroup(profile, kind, id, m_calculated.get(), L"variablesGroup", L"R$CAL_");
            break;
        case ExtraZone:
            grantGroup(profile, kind, id, m_zones.get(), L"zone", L"R$ZONE_");
            break;
        case ExtraDiscriminator:
            grantDiscriminator(profile, id);
            break;
        }
    }

    static void add(XCSecurityProfile& profile, int kind, const XCWString& id) {
        profile.addResource(XCSecurityResource(kind, id));
    }

    void grantDevice(XCSecurityProfile& profile, int kind, const XCWString& id) {
        add(profile, kind, id);
        if (m_sources.commSystem == nullptr)
            return;
        if (const XmlNode* device = findDeviceElement(*m_sources.commSystem, id))
            add(profile, kind, childText(*device, L"name"));
    }

    void grantNamedFile(XCSecurityProfile& profile, int kind, const XCWString& id, const wchar_t* extension) {
        add(profile, kind, id);
        XCWString name;
        if (findCfgName(m_sources.cfgFolder, id, extension, name))
            add(profile, kind, name);
    }

    void grantEventVariables(XCSecurityProfile& profile, const XCWString& id) {
        add(profile, XCSecurityResource::KindEventVariables, id);
        const XmlNode* events = m_events ? m_events->findNode(L"events") : nullptr;
        if (events == nullptr)
            return;
        const bool noGroup = id.equals(kNoGroupEvents);
        if (!noGroup && !isPlainId(id))
            return;
        for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it) {
            XmlNode* event = *it;
            bool covered;
            if (noGroup) {
                const XmlNode* groups = event->findNode(L"eventsGroups");
                covered = groups == nullptr || !groups->hasChildren();
            } else {
                covered = event->findNodeFormat(L"eventsGroups?eventsGroup=%ls?", id.data()) != nullptr;
            }
            if (covered)
                add(profile, XCSecurityResource::KindEventVariables, childText(*event, L"name"));
        }
    }

    void grantParkingEvents(XCSecurityProfile& profile, const XCWString& id) {
        add(profile, XCSecurityResource::KindEventVariables, id);
        const XmlNode* events = m_parking ? m_parking->findNode(L"events") : nullptr;
        if (events == nullptr)
            return;
        for (auto it = events->childrenBegin(); it != events->childrenEnd(); ++it)
            add(profile, XCSecurityResource::KindEventVariables, childText(**it, L"name"));
    }

    // Only the name of the first counter with that id.
    void grantParkingCounter(XCSecurityProfile& profile, const XCWString& id) {
        const XmlNode* counters = m_parking ? m_parking->findNode(L"counters") : nullptr;
        if (counters == nullptr)
            return;
        for (auto it = counters->childrenBegin(); it != counters->childrenEnd(); ++it) {
            if ((*it)->childTextEquals(L"id", id.data())) {
                add(profile, XCSecurityResource::KindParkingCounter, childText(**it, L"name"));
                return;
            }
        }
    }

    // (kind, id), and (kind, prefix + name) of the group element of that id.
    void grantGroup(XCSecurityProfile& profile, int kind, const XCWString& id, XmlDocument* document,
                    const wchar_t* element, const wchar_t* prefix) {
        add(profile, kind, id);
        if (document == nullptr || document->getRoot() == nullptr || !isPlainId(id))
            return;
        const XmlNode* group = document->getRoot()->findNodeFormat(L"%ls?id=%ls?", element, id.data());
        if (group != nullptr)
            add(profile, kind, concat(XCWString(prefix), childText(*group, L"name")));
    }

    void grantDiscriminator(XCSecurityProfile& profile, const XCWString& id) {
        XCWString name;
        const bool named = findCfgName(m_sources.cfgFolder, id, L"XDCT", name);
        for (int kind : {static_cast<int>(XCSecurityResource::KindDevice),
                         static_cast<int>(XCSecurityResource::KindDiscriminator)}) {
            add(profile, kind, id);
            if (named)
                add(profile, kind, concat(XCWString(L"R$DISC_"), name));
        }
    }

    // The profiles named by the children of the element's "profiles" (each
    // by its child "name"), in document order, those that exist only.
    void collectProfiles(const XmlNode& element, XCSecurityUser::ProfileList& out) const {
        const XmlNode* names = element.findNode(L"profiles");
        if (names == nullptr)
            return;
        for (auto it = names->childrenBegin(); it != names->childrenEnd(); ++it) {
            const XCWString name = childText(**it, L"name");
            auto found = std::lower_bound(m_profiles.begin(), m_profiles.end(), name,
                                          [](const std::shared_ptr<XCSecurityProfile>& p,
                                             const XCWString& n) { return p->getName() < n; });
            if (found != m_profiles.end() && (*found)->getName() == name)
                out.push_back(*found);
        }
    }

    void loadAnonymousUser(const XmlNode& security, XCSecurityUser::ProfileList& anonymousProfiles) {
        const XmlNode* element = security.findNode(L"noAuthenticatedUser");
        if (element == nullptr || !element->childTextEquals(L"enabled", L"T"))
            return;
        collectProfiles(*element, anonymousProfiles);
        if (anonymousProfiles.empty())
            return;
        XCWString password = childText(*element, L"password");
        if (password.isEmpty())
            password = m_anonymousPassword;
        if (password.isEmpty())
            return;
        MutableUser user(new XCSecurityUser(L"anonymous", L"anonymous", password, anonymousProfiles,
                                            m_sources.preferences));
        user->loadStartSettings(*element);
        m_generation.users.push_back(user);
    }

    void loadUsers(const XmlNode& security, const XCSecurityUser::ProfileList& anonymousProfiles) {
        const XmlNode* users = security.findNode(L"users");
        if (users == nullptr || m_sources.systemUsers == nullptr)
            return;
        for (auto it = users->childrenBegin(); it != users->childrenEnd(); ++it) {
            const XmlNode& element = **it;
            const XCWString id = childText(element, L"id");
            const XCSystemUser* known = nullptr;
            if (!m_sources.systemUsers->findUser(id, known) || known->getName().isEmpty() ||
                known->getPassword().isEmpty())
                continue;
            XCSecurityUser::ProfileList profiles;
            if (element.findNode(L"profiles") != nullptr) {
                collectProfiles(element, profiles);
                for (const auto& shared : anonymousProfiles) {
                    bool held = false;
                    for (const auto& own : profiles)
                        held = held || own->getName() == shared->getName();
                    if (!held)
                        profiles.push_back(shared);
                }
                if (profiles.empty())
                    continue;
            }
            MutableUser user(new XCSecurityUser(id, known->getName(), known->getPassword(), profiles,
                                                m_sources.preferences));
            user->loadStartSettings(element);
            m_generation.users.push_back(user);
        }
    }

    const XCSecurityManager::Sources& m_sources;
    XCSecurityManager::Generation& m_generation;
    const XCWString& m_anonymousPassword;
    std::vector<std::shared_ptr<XCSecurityProfile>> m_profiles;
    std::unique_ptr<XmlDocument> m_calculated;
    std::unique_ptr<XmlDocument> m_parking;
    std::unique_ptr<XmlDocument> m_events;
    std::unique_ptr<XmlDocument> m_zones;
};

// A built-in user with a profile of one resource.
MutableUser makeBuiltInUser(const wchar_t* id, const XCWString& name, const XCWString& password,
                            const wchar_t* profileName, int kind, const wchar_t* resourceId,
                            const XmlNode* preferences, XCSecurityManager::ProfilePtr& profileOut) {
    std::shared_ptr<XCSecurityProfile> profile(new XCSecurityProfile(profileName));
    profile->addResource(XCSecurityResource(kind, resourceId));
    profileOut = profile;
    return MutableUser(new XCSecurityUser(id, name, password, {profile}, preferences));
}

bool containsText(const char* text, const char* part) {
    return std::strstr(text, part) != nullptr;
}

} // namespace

const wchar_t* const XCSecurityManager::kDefaultAnonymousPassword = L"pelicarts";

XCSecurityManager::XCSecurityManager()
    : m_generation(std::make_shared<Generation>()), m_anonymousPassword(kDefaultAnonymousPassword),
      m_pausedRefusals(0) {}

XCSecurityManager::~XCSecurityManager() = default;

XCSecurityManager& XCSecurityManager::getInstance() {
    static XCSecurityManager manager;
    return manager;
}

std::shared_ptr<const XCSecurityManager::Generation> XCSecurityManager::snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

void XCSecurityManager::install(std::shared_ptr<const Generation> generation) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_generation.swap(generation);
    // The old generation goes when its last reader lets it go.
}

void XCSecurityManager::clear() {
    install(std::make_shared<Generation>());
}

void XCSecurityManager::reload(bool enabled) {
    Sources sources;
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup != nullptr) {
        sources.cfgFolder = setup->getCfgPath();
        sources.parking = setup->isParkingProduct() != 0;
        setup->getHttpCredentials(sources.editionUser, sources.editionPassword);
    }
    // The users and profiles are read from the application tree while no
    // request thread edits it.
    std::shared_lock<std::shared_mutex> tree;
    if (DefaultXCFG* application = DefaultXCFG::getInstance()) {
        tree = std::shared_lock<std::shared_mutex>(application->treeMutex());
        sources.commSystem = application->findNode(L"commSystem");
        sources.preferences = application->findNode(L"preferences");
    }
    sources.systemUsers = XCSystemUsersSupport::getInstance();
    reload(enabled, sources);
    tree = std::shared_lock<std::shared_mutex>();
    if (setup != nullptr) {
        setup->setSystemUserName(getSystemUserName());
        setup->setSystemUserPassword(getSystemUserPassword());
    }
}

void XCSecurityManager::reload(bool enabled, const Sources& sources) {
    std::shared_ptr<Generation> generation = std::make_shared<Generation>();
    XCWString anonymousPassword = getAnonymousPassword();
    SecurityLoader(sources, *generation, anonymousPassword).load();

    if (!sources.editionUser.isEmpty() && !sources.editionPassword.isEmpty()) {
        ProfilePtr profile;
        generation->editionUsers.push_back(makeBuiltInUser(
            L"EDITION", sources.editionUser, sources.editionPassword, L"TelvaroEditionProfile",
            XCSecurityResource::KindEdition, L"EDITION", sources.preferences, profile));
        generation->profiles.push_back(profile);
    }
    if (enabled) {
        generation->systemUserName = newSecurityGuidText();
        generation->systemUserPassword = newSecurityGuidText();
        ProfilePtr profile;
        generation->users.push_back(makeBuiltInUser(
            L"SYSTEM", generation->systemUserName, generation->systemUserPassword, L"TelvaroSystemProfile",
            XCSecurityResource::KindSystem, L"SYSTEM", sources.preferences, profile));
        generation->profiles.push_back(profile);
        std::sort(generation->users.begin(), generation->users.end(), byName);
    }
    generation->enabled = enabled;
    install(generation);
}

bool XCSecurityManager::isEnabled() const {
    return snapshot()->enabled;
}

bool XCSecurityManager::hasEditionUser() const {
    return !snapshot()->editionUsers.empty();
}

XCSecurityManager::UserPtr XCSecurityManager::findIn(const std::shared_ptr<const Generation>& generation,
                                                     const XCWString& name, int kind) {
    const std::vector<UserPtr>& users =
        kind == XCSecurityResource::KindEdition ? generation->editionUsers : generation->users;
    auto found =
        std::lower_bound(users.begin(), users.end(), name,
                         [](const UserPtr& user, const XCWString& n) { return user->getName() < n; });
    if (found == users.end() || !((*found)->getName() == name))
        return nullptr;
    return *found;
}

XCSecurityManager::UserPtr XCSecurityManager::findUser(const XCWString& name, int kind) const {
    return findIn(snapshot(), name, kind);
}

namespace {

bool hasRightIn(bool enabled, const XCSecurityResource& resource, const XCSecurityUser& user) {
    if (resource.getKind() == XCSecurityResource::KindEdition || enabled)
        return user.hasRight(resource);
    return true;
}

XCWString authorizationUserName(const XCHttpRequestHeader& head) {
    XCWString name;
    utf8ToWide(name, head.getAuthorization().getUsername());
    return name;
}

} // namespace

bool XCSecurityManager::userHasRight(const XCSecurityResource& resource, const XCSecurityUser& user) const {
    return hasRightIn(isEnabled(), resource, user);
}

bool XCSecurityManager::userHasAllRights(const std::vector<XCSecurityResource>& resources,
                                         const XCSecurityUser& user) const {
    const bool enabled = isEnabled();
    for (const XCSecurityResource& resource : resources) {
        if (!hasRightIn(enabled, resource, user))
            return false;
    }
    return true;
}

bool XCSecurityManager::verifies(const XCSecurityUser& user, const XCHttpRequestHeader& head,
                                 const char* bodyDigest) {
    const XCHttpAuthorization& authorization = head.getAuthorization();
    if (authorization.getScheme() != XCHttpAuthorization::SchemeDigest)
        return false;
    // The credentials answer the challenge of this realm for this very
    // request target, byte for byte as the request line sent it (RFC 7616
    // compares the uri with the request target): a header captured for one
    // resource opens no other, and escapes that are no UTF-8 need no
    // decoding of their own.
    if (!authorization.getRealm().equals("Telvaro"))
        return false;
    if (!(authorization.getUri() == head.getTarget()))
        return false;
    XCString password;
    wideToUtf8(password, user.getPassword());
    const char* entityHash = bodyDigest != nullptr && bodyDigest[0] != '\0' ? bodyDigest : nullptr;
    return authorization.verifyResponse(password.data(), entityHash,
                                        XCHttpAuthorization::AllowDigest |
                                            XCHttpAuthorization::AllowBasicAndDigest);
}

void XCSecurityManager::followClockSteps(uint64_t clockSteps) const {
    // Answers of nonces issued before the step may have left the record of
    // used answers: a new secret makes every such nonce invalid, and their
    // clients get a stale challenge. The one caller that renews it says so.
    if (m_nonce.renewSecret(clockSteps))
        warn("The wall clock was set back: the Digest nonces issued before are no longer accepted; "
             "clients are asked again with a new nonce.\n");
}

bool XCSecurityManager::isFresh(const XCHttpRequestHeader& head) const {
    const XCHttpAuthorization& authorization = head.getAuthorization();
    // The clock is read under the record's lock, in the order of every
    // other worker's reads.
    uint32_t now = 0;
    const uint64_t stepsSeen = m_replays.noteWallClock(&now);
    followClockSteps(stepsSeen);
    if (!m_nonce.isNonceValid(authorization.getNonce(), now) ||
        !m_nonce.isOpaqueValid(authorization.getOpaque(), head.getUserAgent()))
        return false;
    // Called only for credentials that verify, so that no one without a
    // password fills the record. The first check of a request records its
    // answer; later checks of the same request take that verdict.
    switch (head.getAnswerUse()) {
    case XCHttpRequestHeader::AnswerUseFirst:
        return true;
    case XCHttpRequestHeader::AnswerUseRepeated:
        return false;
    default:
        break;
    }
    // Another worker may have seen a step back between the check above and
    // the record (or the record sees one now): the record then refuses the
    // answer, whose nonce the new secret of that step may refuse, and the
    // client takes the stale challenge. The new secret is drawn here unless
    // another worker has drawn it.
    uint64_t clockSteps = 0;
    const bool first = m_replays.acceptAtWallClock(
        authorization.getNonce(), XCDigestNonce::issueTimeOf(authorization.getNonce()),
        authorization.getCnonce(), authorization.getNc(), nullptr, &clockSteps, stepsSeen);
    followClockSteps(clockSteps);
    head.setAnswerUse(first ? XCHttpRequestHeader::AnswerUseFirst : XCHttpRequestHeader::AnswerUseRepeated);
    return first;
}

bool XCSecurityManager::checkAccess(const XCSecurityResource& resource, const XCHttpRequestHeader& head,
                                    const char* bodyDigest) const {
    const std::shared_ptr<const Generation> generation = snapshot();
    // The editing area asks its user's login whether access control is on
    // or off, as the answering check does.
    if (!generation->enabled && resource.getKind() != XCSecurityResource::KindEdition)
        return true;
    if (head.getAuthorization().getScheme() != XCHttpAuthorization::SchemeDigest)
        return false;
    const UserPtr user = findIn(generation, authorizationUserName(head), resource.getKind());
    return user != nullptr && verifies(*user, head, bodyDigest) &&
           hasRightIn(generation->enabled, resource, *user) && isFresh(head);
}

bool XCSecurityManager::mayAuthorize(const XCSecurityResource& resource,
                                     const XCHttpRequestHeader& head) const {
    const std::shared_ptr<const Generation> generation = snapshot();
    if (!generation->enabled && resource.getKind() != XCSecurityResource::KindEdition)
        return true;
    const XCHttpAuthorization& authorization = head.getAuthorization();
    if (authorization.getScheme() != XCHttpAuthorization::SchemeDigest ||
        !authorization.getRealm().equals("Telvaro") || !(authorization.getUri() == head.getTarget()))
        return false;
    const UserPtr user = findIn(generation, authorizationUserName(head), resource.getKind());
    if (user == nullptr || !hasRightIn(generation->enabled, resource, *user))
        return false;
    // An answer that covers no body is verified in full.
    if (authorization.getQop() != XCHttpAuthorization::QopAuthInt && !verifies(*user, head, nullptr))
        return false;
    return holdsUnusedNonce(head);
}

bool XCSecurityManager::holdsUnusedNonce(const XCHttpRequestHeader& head) const {
    const XCHttpAuthorization& authorization = head.getAuthorization();
    uint32_t now = 0;
    followClockSteps(m_replays.noteWallClock(&now));
    const XCString& nonce = authorization.getNonce();
    return m_nonce.isNonceValid(nonce, now) &&
           m_nonce.isOpaqueValid(authorization.getOpaque(), head.getUserAgent()) &&
           !m_replays.refuses(nonce, XCDigestNonce::issueTimeOf(nonce), authorization.getCnonce(),
                              authorization.getNc());
}

bool XCSecurityManager::mayHoldLogin(const XCHttpRequestHeader& head) const {
    const XCHttpAuthorization& authorization = head.getAuthorization();
    if (authorization.getScheme() != XCHttpAuthorization::SchemeDigest ||
        !authorization.getRealm().equals("Telvaro") || !(authorization.getUri() == head.getTarget()))
        return false;
    const std::shared_ptr<const Generation> generation = snapshot();
    const XCWString name = authorizationUserName(head);
    bool known = false;
    for (int kind : {static_cast<int>(XCSecurityResource::KindSystem),
                     static_cast<int>(XCSecurityResource::KindEdition)}) {
        const UserPtr user = findIn(generation, name, kind);
        // An answer that covers no body is verified in full.
        if (user != nullptr &&
            (authorization.getQop() == XCHttpAuthorization::QopAuthInt || verifies(*user, head, nullptr)))
            known = true;
    }
    if (!known)
        return false;
    return holdsUnusedNonce(head);
}

XCSecurityManager::UserPtr XCSecurityManager::authenticate(const XCHttpRequestHeader& head,
                                                           const char* bodyDigest) const {
    if (head.getAuthorization().getScheme() != XCHttpAuthorization::SchemeDigest)
        return nullptr;
    const UserPtr user = findIn(snapshot(), authorizationUserName(head), XCSecurityResource::KindSystem);
    if (user == nullptr || !verifies(*user, head, bodyDigest) || !isFresh(head))
        return nullptr;
    return user;
}

bool XCSecurityManager::authorizeOrChallenge(const XCSecurityResource& resource,
                                             const XCHttpRequestHeader& head, XCHttpResponse& response,
                                             const char* bodyDigest, bool answer203) const {
    const std::shared_ptr<const Generation> generation = snapshot();
    const XCHttpAuthorization& authorization = head.getAuthorization();
    bool stale = false;
    // A signed-in user refused a right on one resource (a device, an events
    // group) gets 403: a 401 makes a browser drop the login it holds, or
    // ask for it again, for a right no login of that user gives. The system
    // and editing areas keep their 401 and challenge, so a user without
    // them can sign in as another.
    bool lacksRight = false;
    // Credentials that were sent and do not hold cost the pause; a request
    // without any gets its challenge at once.
    bool failed = authorization.getScheme() != XCHttpAuthorization::SchemeNone;
    // Whether a user of the name tried exists (its refusals are paced in a
    // table that made-up names cannot fill).
    bool knownName = false;
    if (authorization.getScheme() == XCHttpAuthorization::SchemeDigest) {
        const UserPtr user = findIn(generation, authorizationUserName(head), resource.getKind());
        knownName = user != nullptr;
        if (user != nullptr && verifies(*user, head, bodyDigest)) {
            failed = false;
            // An answer used before or to an old nonce is no login, whatever
            // right it asks for: its client gets the stale challenge, and a
            // captured header gets no answer that a login would get.
            if (!isFresh(head))
                stale = true;
            else if (hasRightIn(generation->enabled, resource, *user))
                return true;
            else
                lacksRight = true;
        } else {
            // The password of a user of the other kind (a user asking for the
            // editing area, or the editor for another resource) holds: no
            // guess, but a right the user lacks, refused at once.
            const int other = resource.getKind() == XCSecurityResource::KindEdition
                                  ? static_cast<int>(XCSecurityResource::KindSystem)
                                  : static_cast<int>(XCSecurityResource::KindEdition);
            const UserPtr known = findIn(generation, authorizationUserName(head), other);
            knownName = knownName || known != nullptr;
            if (known != nullptr && verifies(*known, head, bodyDigest))
                failed = false;
        }
    }
    // Credentials that failed are paced by their client (its address and
    // the name it tries) and by the name, wherever it comes from. A client
    // or name whose refusals are already queued far ahead loses its
    // connection unanswered: guesses sent over many connections or from
    // many addresses at once wait their turn without filling the loop.
    XCRefusalPacer::Attempt attempt;
    if (failed) {
        XCString peer;
        const XCSocket* socket = response.getSocket();
        if (socket != nullptr)
            socket->getPeerAddress(peer);
        attempt.address.assign(peer.data() != nullptr ? peer.data() : "");
        if (authorization.getUsername().data() != nullptr)
            attempt.name.assign(authorization.getUsername().data(),
                                static_cast<size_t>(authorization.getUsername().length()));
        attempt.knownName = knownName;
        if (m_pacer.verdict(attempt, XCClock::monotonicMs()) == XCRefusalPacer::Drop) {
            // The worker writes nothing more.
            if (XCSocket* socket = response.getSocket())
                socket->shutdownBoth();
            return false;
        }
    }

    // The new nonce is made under the secret of the clock it carries.
    uint32_t now = 0;
    followClockSteps(m_replays.noteWallClock(&now));
    XCString challenge("Digest realm=\"Telvaro\", qop=\"");
    challenge += isMobileUserAgent(head.getUserAgent().data()) ? "auth" : "auth,auth-int";
    challenge += "\", nonce=\"";
    challenge += m_nonce.makeNonce(now);
    challenge += "\", opaque=\"";
    challenge += m_nonce.makeOpaque(head.getUserAgent());
    challenge += "\"";
    if (stale)
        challenge += ", stale=true";

    // Texts of the request are escaped before they enter the page.
    XCString id;
    wideToUtf8(id, resource.getId());
    escapeXmlUtf8(id, id);
    XCString body("<HTML>Acess to resource ");
    body += id;
    if (!authorization.getUsername().isEmpty()) {
        XCString user;
        escapeXmlUtf8(user, authorization.getUsername());
        body += " not granted to user '";
        body += user;
        body += "'.</HTML>\n";
    } else {
        body += " not granted.</HTML>\n";
    }

    if (failed) {
        m_pausedRefusals.fetch_add(1);
        const uint64_t now = XCClock::monotonicMs();
        const uint64_t at = m_pacer.scheduleRefusal(attempt, now);
        // On a connection of the server's loop the answer waits there and
        // the worker goes on at once; elsewhere this thread waits.
        XCSocket* socket = response.getSocket();
        if (socket == nullptr || !socket->deferSends(at))
            XCClock::sleepMs(static_cast<int>(at - now));
    }
    response.setContentType("text/html; charset=utf-8");
    const bool area = resource.getKind() == XCSecurityResource::KindSystem ||
                      resource.getKind() == XCSecurityResource::KindEdition;
    if (lacksRight && !area) {
        if (response.writeHeader(answer203 ? 203 : 403, XCHttpResponse::FlagContentLength,
                                 static_cast<int>(body.length())))
            response.writeString(body);
        return false;
    }
    if (response.writeHeader(answer203 ? 203 : 401,
                             XCHttpResponse::FlagWwwAuthenticate | XCHttpResponse::FlagContentLength,
                             static_cast<int>(body.length()), challenge.data()))
        response.writeString(body);
    return false;
}

bool XCSecurityManager::admitBody(const XCHttpRequestHeader& head, XCHttpResponse& response,
                                  const char* bodyDigest) const {
    const std::shared_ptr<const Generation> generation = snapshot();
    if (!generation->enabled)
        return true;
    if (head.getAuthorization().getScheme() == XCHttpAuthorization::SchemeDigest) {
        const XCWString name = authorizationUserName(head);
        for (int kind : {static_cast<int>(XCSecurityResource::KindSystem),
                         static_cast<int>(XCSecurityResource::KindEdition)}) {
            const UserPtr user = findIn(generation, name, kind);
            if (user != nullptr && verifies(*user, head, bodyDigest))
                return isFresh(head) ||
                       authorizeOrChallenge(XCSecurityResource(kind, kind == XCSecurityResource::KindEdition
                                                                         ? L"EDITION"
                                                                         : L"SYSTEM"),
                                            head, response, bodyDigest, false);
        }
    }
    // No user's credentials: the refusal of any failed login, its pause
    // included.
    return authorizeOrChallenge(XCSecurityResource(XCSecurityResource::KindSystem, L"SYSTEM"), head, response,
                                bodyDigest, false);
}

bool XCSecurityManager::setUserPassword(const wchar_t* oldName, const wchar_t* newName,
                                        const wchar_t* newPassword) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const XCWString name(oldName ? oldName : L"");
    const UserPtr old = findIn(m_generation, name, XCSecurityResource::KindEdition);
    if (old == nullptr)
        return false;
    std::shared_ptr<Generation> generation = std::make_shared<Generation>(*m_generation);
    generation->editionUsers.clear();
    const XCWString user(newName ? newName : L"");
    const XCWString password(newPassword ? newPassword : L"");
    // Without a name or a password there is no editing user, as after a
    // load with such engine credentials.
    if (!user.isEmpty() && !password.isEmpty()) {
        MutableUser renamed(new XCSecurityUser(old->getId(), user, password, old->getProfiles(), nullptr));
        renamed->setStartSettings(old->isMenuHidden(), old->getStartScreen());
        generation->editionUsers.push_back(renamed);
    }
    m_generation = generation;
    return true;
}

void XCSecurityManager::setAnonymousPassword(const XCWString& password) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anonymousPassword = password;
}

XCWString XCSecurityManager::getAnonymousPassword() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_anonymousPassword;
}

XCWString XCSecurityManager::getSystemUserName() const {
    return snapshot()->systemUserName;
}

XCWString XCSecurityManager::getSystemUserPassword() const {
    return snapshot()->systemUserPassword;
}

std::vector<XCSecurityManager::ProfilePtr> XCSecurityManager::getProfiles() const {
    return snapshot()->profiles;
}

// ---------------------------------------------------------------------------
// Free functions on the process-wide manager

bool authorizeRequest(int kind, const wchar_t* id, const XCHttpRequestHeader& head, XCHttpResponse& response,
                      const char* bodyDigest, bool answer203) {
    XCSecurityManager& manager = XCSecurityManager::getInstance();
    if (kind == XCSecurityResource::KindEdition) {
        if (!manager.hasEditionUser()) {
            XCString peer;
            const XCSocket* socket = response.getSocket();
            if (socket != nullptr && socket->getPeerAddress(peer) && isLoopbackPeer(peer))
                return true;
            response.writeHeader(403, 0);
            return false;
        }
    } else if (!manager.isEnabled()) {
        return true;
    }
    return manager.authorizeOrChallenge(XCSecurityResource(kind, id), head, response, bodyDigest, answer203);
}

bool checkResourceAccess(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                         const char* bodyDigest) {
    XCSecurityManager& manager = XCSecurityManager::getInstance();
    if (!manager.isEnabled())
        return true;
    return manager.checkAccess(XCSecurityResource(kind, id), head, bodyDigest);
}

bool isSecurityEnabled() {
    return XCSecurityManager::getInstance().isEnabled();
}

void reloadSecurity(bool enabled) {
    // Kept connections may carry credentials that no longer hold.
    dropHttpClients(nullptr);
    XCSecurityManager::getInstance().reload(enabled);
}

bool updateEditionUser(const wchar_t* oldName, const wchar_t* newName, const wchar_t* newPassword) {
    return XCSecurityManager::getInstance().setUserPassword(oldName, newName, newPassword);
}

bool isLoopbackPeer(const XCString& address) {
    const char* text = address.data();
    if (text == nullptr || std::strncmp(text, "127.", 4) != 0)
        return false;
    // Three more numbers of at most three digits, each at most 255.
    int parts = 1;
    for (const char* p = text + 4;; ++p) {
        int value = 0, digits = 0;
        for (; *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits)
            value = value * 10 + (*p - '0');
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++parts;
        if (*p == 0)
            return parts == 4;
        if (*p != '.' || parts == 4)
            return false;
    }
}

bool isMobileUserAgent(const char* userAgent) {
    if (userAgent == nullptr)
        return false;
    for (const char* word : {"Android", "BlackBerry", "Fennec", "NetFront", "Opera Mini", "Mobile"}) {
        if (containsText(userAgent, word))
            return true;
    }
    return false;
}
