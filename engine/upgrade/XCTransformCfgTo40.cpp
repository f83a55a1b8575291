#include "engine/upgrade/XCTransformCfgTo40.h"

#include <cwchar>
#include <vector>

#include "engine/upgrade/UpgradeFiles.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/SmallDocuments.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

const wchar_t* const kNullGuidText = L"00000000-0000-0000-0000-000000000000";

// Text ids of the device groups that collect the virtual devices.
const int kEventsGroupText = 32680;
const int kCalculatedGroupText = 34089;
const int kParkingCountersGroupText = 34297;
const int kDiscriminatorsGroupText = 32381;

bool isNamed40(const XmlNode* node, const wchar_t* name) {
    return node->getName().equals(name);
}

XmlNode* findOrAdd40(XmlNode& parent, const wchar_t* name) {
    if (XmlNode* found = parent.findNode(name))
        return found;
    return parent.addChild(name);
}

// The first direct child called name whose "id" text is id.
XmlNode* childWithId40(XmlNode& parent, const wchar_t* name, const std::wstring& id) {
    for (auto it = parent.childrenBegin(); it != parent.childrenEnd(); ++it) {
        if (isNamed40(*it, name) && childTextOf(**it, L"id") == id)
            return *it;
    }
    return nullptr;
}

// The name up to its last "."; the whole name without one.
std::wstring beforeLastDot40(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool endsWith40(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The part of a data-file name after the device name: " MM-YYYY.ext" (the
// form of the wildcard " ??-????.*").
bool isMonthFileRest40(const std::wstring& rest) {
    return rest.size() >= 9 && rest[0] == L' ' && rest[3] == L'-' && rest[8] == L'.';
}

// A user entry of the users document with the settings every converted
// user has; the caller appends its "params" when it has some.
XmlNode* addUser40(XmlNode& users, const std::wstring& id, const std::wstring& name,
                   const std::wstring& password, const std::wstring& activeMenu,
                   const std::wstring& activeToolBar, const std::wstring& activeStatusBar,
                   const std::wstring& startDefault, const std::wstring& startScreen,
                   const std::wstring& startDevice) {
    XmlNode* user = users.addChild(L"user");
    appendTextChild(*user, L"id", id);
    appendTextChild(*user, L"name", name);
    appendTextChild(*user, L"password", password);
    appendTextChild(*user, L"activeMenu", activeMenu);
    appendTextChild(*user, L"activeToolBar", activeToolBar);
    appendTextChild(*user, L"activeStatusBar", activeStatusBar);
    appendTextChild(*user, L"startDefault", startDefault);
    appendTextChild(*user, L"startScreen", startScreen);
    appendTextChild(*user, L"startDevice", startDevice);
    return user;
}

XmlNode* addParam40(XmlNode& params, const wchar_t* type, int item, const std::wstring& value) {
    XmlNode* param = params.addChild(L"param");
    appendTextChild(*param, L"type", type);
    appendTextChild(*param, L"item", std::to_wstring(item));
    appendTextChild(*param, L"value", value);
    return param;
}

// The text of the child, or the fallback when the child is absent or empty.
std::wstring textOr40(const XmlNode& node, const wchar_t* name, const std::wstring& fallback) {
    const std::wstring text = childTextOf(node, name);
    return text.empty() ? fallback : text;
}

// The resource list of a kind of files ("scadas.xcfg", "reports.xcfg").
XmlNode* startResourceList40(XmlDocument& list) {
    XmlNode* root = list.createRoot(L"root");
    appendTextChild(*root, L"id", newGuidText());
    return root->addChild(L"resources");
}

void addResource40(XmlNode& resources, const XmlNode& fileRoot) {
    XmlNode* resource = resources.addChild(L"resource");
    appendTextChild(*resource, L"id", childTextOf(fileRoot, L"id"));
    appendTextChild(*resource, L"name", childTextOf(fileRoot, L"name"));
    for (const wchar_t* flag : {L"isVisible", L"canModifyName", L"canRemove", L"canMove", L"canEdit"})
        appendTextChild(*resource, flag, L"T");
}

// Appends to the root a new page holding deep copies of the old page's
// children, last child first, and removes the old page. The new page.
XmlNode* reversePage40(XmlNode& root, XmlNode* oldPage) {
    XmlNode* page = root.addChild(L"page");
    const XmlNode::ChildList children = oldPage->copyChildList();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        page->addChild(L"page")->copyFrom(**it);
    root.removeChild(oldPage);
    return page;
}

} // namespace

const wchar_t* const XCTransformCfgTo40::kUsersFile = L"users.xcfg";
const wchar_t* const XCTransformCfgTo40::kSecurityFile = L"security.xcfg";

XCTransformCfgTo40::XCTransformCfgTo40() = default;

XCTransformCfgTo40::~XCTransformCfgTo40() = default;

void XCTransformCfgTo40::setPaths(const XCWString& cfgFolder, const XCWString& dataFolder,
                                  const XCWString& applicationsRoot, const XCWString& targetVersion) {
    (void)applicationsRoot;
    m_cfgFolder = fromXC(cfgFolder);
    m_dataFolder = fromXC(dataFolder);
    m_targetVersion = fromXC(targetVersion);
}

int XCTransformCfgTo40::transform(XmlDocument& document) {
    if (m_cfgFolder.empty())
        return 1;
    for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, L"*.xdctI"))
        if (!entry.directory)
            removeUpgradeFile(m_cfgFolder + entry.name);
    renameDiscriminators();
    convertUsers(document);
    convertStartScreens(document);
    convertParkingSensors(document);
    if (document.hasRoot()) {
        convertClientPreferences(document);
        addDeviceGroups(document);
    }
    convertScreens();
    convertReports();
    renameKarolDataFiles(document);
    removeUpgradeFile(m_cfgFolder + L"default.xgid");
    return 1;
}

// A discriminator file is named after its id and name: "<id>.<name>.xdct".
void XCTransformCfgTo40::renameDiscriminators() {
    for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, L"*.xdct")) {
        if (entry.directory)
            continue;
        XmlDocument discriminator;
        if (!loadUpgradeDocument(discriminator, m_cfgFolder + entry.name))
            continue;
        const std::wstring name = childTextOf(*discriminator.getRoot(), L"id") + L"." +
                                  childTextOf(*discriminator.getRoot(), L"name") + L".xdct";
        if (isFolderLocalName(name))
            renameWithoutOverwrite(m_cfgFolder + entry.name, m_cfgFolder + name);
    }
}

void XCTransformCfgTo40::convertUsers(XmlDocument& application) {
    XmlDocument security;
    if (!loadUpgradeDocument(security, m_cfgFolder + kSecurityFile))
        return;
    {
        XmlDocument existing;
        if (loadUpgradeDocument(existing, m_cfgFolder + kUsersFile))
            return;
    }

    XmlDocument usersDocument;
    XmlNode* usersRoot = usersDocument.createRoot(L"usersBD");
    appendTextChild(*usersRoot, L"version", m_targetVersion);
    XmlNode* columns = usersRoot->addChild(L"columnsOrder");
    XmlDocument parameterTable;
    buildUsersParametersXml(parameterTable);
    if (const XmlNode* parameters = parameterTable.getRoot()->findNode(L"parameters")) {
        for (auto it = parameters->childrenBegin(); it != parameters->childrenEnd(); ++it) {
            const std::wstring type = childTextOf(**it, L"type");
            if (type == L"TAGID" || type == L"TAGNAME")
                continue;
            const int count = (*it)->getChildInt(L"maxElements", 0);
            for (int item = 0; item < count; ++item) {
                XmlNode* column = columns->addChild(L"column");
                appendTextChild(*column, L"type", type);
                appendTextChild(*column, L"item", std::to_wstring(item));
            }
        }
    }
    XmlNode* users = usersRoot->addChild(L"users");

    // The users of the security file move to the users document; the
    // security file keeps only their new id (and their profiles).
    if (XmlNode* oldUsers = security.getRoot()->findNode(L"security/users")) {
        for (auto it = oldUsers->childrenBegin(); it != oldUsers->childrenEnd(); ++it) {
            XmlNode& old = **it;
            const std::wstring id = newGuidText();
            const std::wstring menu = childTextOf(old, L"activeMenu");
            const std::wstring startScreen = childTextOf(old, L"startScreen");
            const std::wstring startDefault = old.findNode(L"startDefault") != nullptr
                                                  ? childTextOf(old, L"startDefault")
                                                  : (startScreen.empty() ? L"T" : L"F");
            XmlNode* user =
                addUser40(*users, id, childTextOf(old, L"name"), childTextOf(old, L"password"), menu,
                          textOr40(old, L"activeToolBar", menu), textOr40(old, L"activeStatusBar", menu),
                          startDefault, startScreen, childTextOf(old, L"startDevice"));
            XmlNode* params = user->addChild(L"params");
            addParam40(*params, L"NAME", 0, childTextOf(old, L"completeName"));
            addParam40(*params, L"DESCRIPTION", 0, childTextOf(old, L"description"));
            for (const wchar_t* moved :
                 {L"name", L"password", L"activeMenu", L"activeToolBar", L"activeStatusBar", L"startDefault",
                  L"startScreen", L"startDevice", L"completeName", L"description"})
                old.removeChildren(moved);
            setOwnChild(old, L"id", id);
        }
    }
    if (XmlNode* anonymous = security.getRoot()->findNode(L"security/noAuthenticatedUser")) {
        const std::wstring menu = childTextOf(*anonymous, L"activeMenu");
        setOwnChild(*anonymous, L"activeToolBar", textOr40(*anonymous, L"activeToolBar", menu));
        setOwnChild(*anonymous, L"activeStatusBar", textOr40(*anonymous, L"activeStatusBar", menu));
        setOwnChild(*anonymous, L"startDefault",
                    childTextOf(*anonymous, L"startScreen").empty() ? L"T" : L"F");
    }

    if (!application.hasRoot())
        return;
    if (XmlNode* commSystem = application.getRoot()->findNode(L"commSystem")) {
        // The people of the user-groups devices become users without login.
        for (auto d = commSystem->childrenBegin(); d != commSystem->childrenEnd(); ++d) {
            if (!(*d)->childTextEquals(L"driver", L"GUSERS"))
                continue;
            XmlNode* groupUsers = (*d)->findNode(L"users");
            if (groupUsers == nullptr)
                continue;
            for (auto u = groupUsers->childrenBegin(); u != groupUsers->childrenEnd(); ++u) {
                const XmlNode& person = **u;
                const std::wstring id = childTextOf(person, L"id");
                if (id == kNullGuidText)
                    continue;
                XmlNode* user =
                    addUser40(*users, id, childTextOf(person, L"name"), L"", L"", L"", L"", L"T", L"", L"");
                XmlNode* params = user->addChild(L"params");
                std::vector<XmlNode*> added;
                added.push_back(addParam40(*params, L"NAME", 0, childTextOf(person, L"surname")));
                added.push_back(addParam40(*params, L"PHONE", 0, childTextOf(person, L"phone")));
                added.push_back(addParam40(*params, L"MAIL", 0, childTextOf(person, L"email")));
                if (const XmlNode* tags = person.findNode(L"tags")) {
                    int n = 0;
                    for (auto t = tags->childrenBegin(); t != tags->childrenEnd(); ++t, ++n) {
                        added.push_back(addParam40(*params, L"TAGID", n, childTextOf(**t, L"code")));
                        added.push_back(addParam40(*params, L"TAGNAME", n, childTextOf(**t, L"name")));
                    }
                }
                for (XmlNode* param : added)
                    appendTextChild(*param, L"id", newGuidText());
            }
        }
        // What moved to the users document leaves the devices.
        for (auto d = commSystem->childrenBegin(); d != commSystem->childrenEnd(); ++d) {
            XmlNode* deviceUsers = (*d)->findNode(L"users");
            if (deviceUsers == nullptr)
                continue;
            for (auto u = deviceUsers->childrenBegin(); u != deviceUsers->childrenEnd(); ++u) {
                for (const wchar_t* moved : {L"name", L"surname", L"phone", L"email", L"tags"})
                    (*u)->removeChildren(moved);
            }
            application.setModified(true);
        }
        // The authorised users of the mobile service get ids of their own.
        for (auto d = commSystem->childrenBegin(); d != commSystem->childrenEnd(); ++d) {
            if (!(*d)->childTextEquals(L"driver", L"MOBILETV"))
                continue;
            XmlNode* authUsers = (*d)->findNode(L"setup/users/authUsers");
            if (authUsers == nullptr)
                continue;
            for (auto u = authUsers->childrenBegin(); u != authUsers->childrenEnd(); ++u) {
                const std::wstring oldId = childTextOf(**u, L"id");
                const std::wstring id = newGuidText();
                setOwnChild(**u, L"id", id);
                addUser40(*users, id, oldId, L"", L"", L"", L"", L"T", L"", L"");
            }
        }
    }

    // Login names are unique: the second Ana becomes Ana01, the third Ana02.
    std::map<std::wstring, int> repeats;
    for (auto u = users->childrenBegin(); u != users->childrenEnd(); ++u) {
        const std::wstring name = childTextOf(**u, L"name");
        int& seen = repeats[name];
        if (seen > 0) {
            wchar_t unique[512];
            std::swprintf(unique, sizeof unique / sizeof unique[0], L"%ls0%d", name.c_str(), seen);
            setOwnChild(**u, L"name", unique);
        }
        ++seen;
    }

    security.save();
    usersDocument.saveAs((m_cfgFolder + kUsersFile).c_str());
}

// A start screen stored by name becomes the id of the screen file
// "<id>.<name>.XSCN" of that name; empty when no file has it.
std::wstring XCTransformCfgTo40::startScreenId(const std::wstring& name) const {
    if (name.empty())
        return name;
    for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, L"*.XSCN")) {
        const std::wstring title = beforeLastDot40(entry.name);
        const size_t dot = title.rfind(L'.');
        if (dot == std::wstring::npos)
            continue;
        if (title.substr(dot + 1) == name)
            return title.substr(0, dot);
    }
    return std::wstring();
}

void XCTransformCfgTo40::convertStartScreens(XmlDocument& application) {
    if (!application.hasRoot())
        return;
    XmlDocument security;
    if (!loadUpgradeDocument(security, m_cfgFolder + kSecurityFile))
        return;
    XmlDocument usersDocument;
    const bool usersLoaded = loadUpgradeDocument(usersDocument, m_cfgFolder + kUsersFile);

    auto convert = [this](XmlNode& holder) {
        for (auto it = holder.childrenBegin(); it != holder.childrenEnd(); ++it) {
            if (!isNamed40(*it, L"startScreen"))
                continue;
            (*it)->setText(startScreenId(fromXC((*it)->getText())).c_str());
            return true;
        }
        return false;
    };

    if (XmlNode* preferences = application.getRoot()->findNode(L"preferences")) {
        for (auto it = preferences->childrenBegin(); it != preferences->childrenEnd(); ++it)
            if (isNamed40(*it, L"startScreen"))
                (*it)->setText(startScreenId(fromXC((*it)->getText())).c_str());
    }

    bool converted = false;
    if (XmlNode* anonymous = security.getRoot()->findNode(L"security/noAuthenticatedUser"))
        converted = convert(*anonymous) || converted;
    if (!usersLoaded) {
        if (XmlNode* users = security.getRoot()->findNode(L"security/users"))
            for (auto it = users->childrenBegin(); it != users->childrenEnd(); ++it)
                converted = convert(**it) || converted;
    }
    if (converted)
        security.save();

    if (usersLoaded) {
        if (XmlNode* users = usersDocument.getRoot()->findNode(L"users"))
            for (auto it = users->childrenBegin(); it != users->childrenEnd(); ++it)
                convert(**it);
        usersDocument.save();
    }
}

void XCTransformCfgTo40::convertParkingSensors(XmlDocument& application) {
    if (!application.hasRoot() || application.getRoot()->findNode(L"commSystem") == nullptr)
        return;
    XmlNode* root = application.getRoot();
    for (auto c = root->childrenBegin(); c != root->childrenEnd(); ++c) {
        XmlNode* device = (*c)->findNode(L"device");
        if (device == nullptr)
            continue;
        XmlNode* children = device->findNode(L"childDevices");
        if (children == nullptr)
            continue;
        for (auto s = children->childrenBegin(); s != children->childrenEnd(); ++s) {
            XmlNode& sensor = **s;
            if (!sensor.childTextEquals(L"driver", L"KF") || sensor.findNode(L"handicapped") == nullptr)
                continue;
            if (sensor.findNode(L"confState") == nullptr)
                appendTextChild(sensor, L"confState", childTextOf(sensor, L"mode"));
            if (sensor.findNode(L"type") == nullptr)
                appendTextChild(sensor, L"type",
                                sensor.childTextEquals(L"handicapped", L"T") ? L"HANDICAPPED" : L"NORMAL");
            if (sensor.findNode(L"mode") == nullptr)
                appendTextChild(sensor, L"mode", L"NULL");
            sensor.removeChildren(L"handicapped");
        }
    }
}

void XCTransformCfgTo40::convertClientPreferences(XmlDocument& application) {
    XmlNode* client = application.getRoot()->findNode(L"preferences/client");
    if (client == nullptr)
        return;
    const std::wstring menu = childTextOf(*client, L"activeMenu");
    for (const wchar_t* bar : {L"activeToolBar", L"activeStatusBar"})
        if (childTextOf(*client, bar).empty())
            setOwnChild(*client, bar, menu);
}

void XCTransformCfgTo40::addDeviceGroups(XmlDocument& application) {
    XmlDocument eventsDocument, calculatedDocument, parkingDocument;
    XmlNode* events = loadUpgradeDocument(eventsDocument, m_cfgFolder + L"default.xeve")
                          ? eventsDocument.getRoot()->findNode(L"events")
                          : nullptr;
    XmlNode* calculated = loadUpgradeDocument(calculatedDocument, m_cfgFolder + L"default.xcal")
                              ? calculatedDocument.getRoot()
                              : nullptr;
    XmlNode* counters = loadUpgradeDocument(parkingDocument, m_cfgFolder + L"default.xpark")
                            ? parkingDocument.getRoot()->findNode(L"counters")
                            : nullptr;
    const std::vector<UpgradeEntry> discriminators = listUpgradeFolder(m_cfgFolder, L"*.xdct");
    if (events == nullptr && calculated == nullptr && counters == nullptr && discriminators.empty())
        return;

    XmlNode* groups = findOrAdd40(*findOrAdd40(*application.getRoot(), L"deviceGroups"), L"groups");
    auto devicesOf = [groups](int textId) {
        const std::wstring id = fromXC(getLanguageString(textId));
        XmlNode* group = childWithId40(*groups, L"group", id);
        if (group == nullptr) {
            group = groups->addChild(L"group");
            appendTextChild(*group, L"id", id);
        }
        return findOrAdd40(*group, L"devices");
    };
    auto addDevice = [](XmlNode& devices, const std::wstring& id, const wchar_t* type) {
        if (childWithId40(devices, L"device", id) != nullptr)
            return;
        XmlNode* device = devices.addChild(L"device");
        appendTextChild(*device, L"id", id);
        appendTextChild(*device, L"type", type);
    };
    auto addChildren = [&](XmlNode* source, int textId, const wchar_t* childName, const wchar_t* type) {
        if (source == nullptr)
            return;
        XmlNode* devices = devicesOf(textId);
        for (auto it = source->childrenBegin(); it != source->childrenEnd(); ++it)
            if (isNamed40(*it, childName))
                addDevice(*devices, childTextOf(**it, L"id"), type);
    };
    addChildren(events, kEventsGroupText, L"event", L"R$EVE");
    addChildren(calculated, kCalculatedGroupText, L"variablesGroup", L"R$CAL");
    addChildren(counters, kParkingCountersGroupText, L"counter", L"R$PKC");
    if (!discriminators.empty()) {
        XmlNode* devices = devicesOf(kDiscriminatorsGroupText);
        for (const UpgradeEntry& entry : discriminators)
            if (!entry.directory)
                addDevice(*devices, beforeLastDot40(beforeLastDot40(entry.name)), L"R$DISC");
    }
}

// The id of the report file "<id>.<name>.xrpt" of that name: the first
// file whose name ends with "." + name + ".xrpt"; its id is its name up to
// the first ".". Empty when there is none.
std::wstring XCTransformCfgTo40::reportIdByName(const std::wstring& name) const {
    const std::wstring suffix = L"." + name + L".xrpt";
    for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, L"*.xrpt")) {
        if (endsWith40(entry.name, suffix))
            return entry.name.substr(0, entry.name.find(L'.'));
    }
    return std::wstring();
}

void XCTransformCfgTo40::convertScreens() {
    XmlDocument list;
    XmlNode* resources = startResourceList40(list);
    for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, L"*.xscn")) {
        if (entry.directory)
            continue;
        XmlDocument screen;
        if (!loadUpgradeDocument(screen, m_cfgFolder + entry.name))
            continue;
        XmlNode* root = screen.getRoot();
        addResource40(*resources, *root);
        if (XmlNode* oldPage = root->findNode(L"page")) {
            XmlNode* page = reversePage40(*root, oldPage);
            for (auto it = page->childrenBegin(); it != page->childrenEnd(); ++it) {
                if (!isNamed40(*it, L"showReport"))
                    continue;
                const std::wstring name = childTextOf(**it, L"report");
                bool found = false;
                const std::wstring suffix = L"." + name + L".xrpt";
                for (const UpgradeEntry& report : listUpgradeFolder(m_cfgFolder, L"*.xrpt"))
                    found = found || endsWith40(report.name, suffix);
                if (!found)
                    continue;
                setOwnChild(**it, L"reportName", name);
                setOwnChild(**it, L"report", reportIdByName(name));
            }
        }
        setOwnChild(*root, L"version", m_targetVersion);
        screen.save();
    }
    list.saveAs((m_cfgFolder + L"scadas.xcfg").c_str());
}

void XCTransformCfgTo40::convertReports() {
    XmlDocument list;
    XmlNode* resources = startResourceList40(list);
    for (const UpgradeEntry& entry : listUpgradeFolder(m_cfgFolder, L"*.xrpt")) {
        if (entry.directory)
            continue;
        XmlDocument report;
        if (!loadUpgradeDocument(report, m_cfgFolder + entry.name))
            continue;
        XmlNode* root = report.getRoot();
        addResource40(*resources, *root);
        std::vector<XmlNode*> pages;
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
            if (isNamed40(*it, L"page"))
                pages.push_back(*it);
        for (XmlNode* page : pages)
            reversePage40(*root, page);
        setOwnChild(*root, L"version", m_targetVersion);
        report.save();
    }
    list.saveAs((m_cfgFolder + L"reports.xcfg").c_str());
}

// The data files of a KAROL device take the name of its sub-device:
// "<device> MM-YYYY.ext" becomes "<device>.<sub-device> MM-YYYY.ext"; the
// old index files (".istd") are dropped.
void XCTransformCfgTo40::renameKarolDataFiles(XmlDocument& application) {
    if (!application.hasRoot())
        return;
    XmlNode* commSystem = application.getRoot()->findNode(L"commSystem");
    if (commSystem == nullptr)
        return;
    std::map<std::wstring, std::wstring> names;
    for (auto d = commSystem->childrenBegin(); d != commSystem->childrenEnd(); ++d) {
        if (!isNamed40(*d, L"device") || !(*d)->childTextEquals(L"driver", L"KAROL"))
            continue;
        const std::wstring id = childTextOf(**d, L"id");
        if (!isFolderLocalName(id + L".xaux"))
            continue;
        XmlDocument auxiliary;
        if (!loadUpgradeDocument(auxiliary, m_cfgFolder + id + L".xaux"))
            continue;
        const XmlNode* subDevice = auxiliary.getRoot()->findNode(L"device");
        if (subDevice == nullptr)
            continue;
        const std::wstring deviceName = childTextOf(**d, L"name");
        const std::wstring subName = childTextOf(*subDevice, L"name");
        if (subName.empty() || !isFolderLocalName(deviceName) ||
            !isFolderLocalName(deviceName + L"." + subName))
            continue;
        names[deviceName] = subName;
    }
    if (names.empty() || m_dataFolder.empty())
        return;
    for (const UpgradeEntry& year : listUpgradeFolder(m_dataFolder, L"*")) {
        if (!year.directory)
            continue;
        const std::wstring yearFolder = m_dataFolder + year.name + L"/";
        for (const UpgradeEntry& month : listUpgradeFolder(yearFolder, L"*")) {
            if (!month.directory)
                continue;
            const std::wstring monthFolder = yearFolder + month.name + L"/";
            const std::vector<UpgradeEntry> files = listUpgradeFolder(monthFolder, L"*");
            for (const auto& mapped : names) {
                // The device name is compared as text, so wildcard
                // characters in it match only themselves.
                for (const UpgradeEntry& file : files) {
                    if (file.directory || file.name.compare(0, mapped.first.size(), mapped.first) != 0)
                        continue;
                    const std::wstring rest = file.name.substr(mapped.first.size());
                    if (!isMonthFileRest40(rest))
                        continue;
                    if (endsWith40(file.name, L".istd"))
                        removeUpgradeFile(monthFolder + file.name);
                    else
                        renameWithoutOverwrite(monthFolder + file.name,
                                               monthFolder + mapped.first + L"." + mapped.second + rest);
                }
            }
        }
    }
}
