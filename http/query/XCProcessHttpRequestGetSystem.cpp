/*
 * Routes a system request by its path to one answer method. The typical method asks for the
 * viewing or the editing right, gathers its data from the hooks, the devices or a file of the
 * configuration folder, and then writes the header followed by tags in document order. Some hand
 * the whole answer to another component, such as the event server or the busy-places table. The
 * configuration reads share the small copy helpers in the second anonymous namespace, and the two
 * requests that change the engine post a system event when they succeed.
 */
#include "http/query/XCProcessHttpRequestGetSystem.h"

#include "events/XCEventServer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/codec/ProcessStartId.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/BuildVersion.h"
#include "foundation/sys/HostSystemConf.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/StoredSecrets.h"
#include "foundation/xml/XmlNode.h"
#include "events/system/SystemEventEngineComReset.h"
#include "events/system/SystemEventEngineHttpModify.h"
#include "foundation/xml/XmlDocument.h"
#include "http/query/EditorQuerySupport.h"
#include "http/query/XCHostSetupDocument.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCHostLanguages.h"
#include "http/webtools/XCLanguageStringsAnswer.h"
#include "http/webtools/XCSystemInformationAnswer.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "platform/XCHostPath.h"
#include "selections/XCSelectionXmlCreatorSearchBusyPlaces.h"
#include "tables/XCXmlCreatorTableBusyPlaces.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// answerGuids walks the kinds 0 to 22; a new kind above that range needs this raised to appear
// there.
const int kGuidKindCount = 23;
const int kSystemDriverIndexes = 245;

const wchar_t* const kSystemArea = L"SYSTEM";
const wchar_t* const kEditionArea = L"EDITION";

XCGuid guidFromText(const XCString& text) {
    // A default-made GUID holds no value: without a text the null GUID is
    // written, not whatever the memory held.
    XCGuid guid = XCGuid::nullGuid();
    if (text.length() > 0) {
        XCWString wide;
        utf8ToWide(wide, text);
        guid.parse(wide);
    }
    return guid;
}

std::string systemHtml(const std::string& text) {
    // Texts from outside the page go through here before they are joined into the HTML by hand, so
    // a markup character in a driver name is shown as text.
    XCString out;
    escapeXmlUtf8(out, XCString(text.c_str()));
    return out.data();
}

std::string systemUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out.data();
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetSystem::create() {
    return new XCProcessHttpRequestGetSystem();
}

int XCProcessHttpRequestGetSystem::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    // In the order of the service's request table, which "help" lists; the
    // JSON form of the language texts follows their XML form.
    if (matchesRequest(path, "status.xml"))
        return answerStatus();
    if (matchesRequest(path, "information.xml"))
        return answerInformationXml();
    if (matchesRequest(path, "eventsActions.xml"))
        return answerEventsActions();
    if (matchesRequest(path, "languageStrings.xml"))
        return answerLanguageStrings();
    if (matchesRequest(path, "languageStrings.json"))
        return answerLanguageStrings();
    if (matchesRequest(path, "configureHttpServer.xml"))
        return answerConfigureHttpServer();
    if (matchesRequest(path, "resetEngine.xml"))
        return answerResetEngine();
    if (matchesRequest(path, "getPreferences.xml"))
        return answerPreferences();
    if (matchesRequest(path, "getAuthoritation.xml"))
        return answerAuthoritation();
    if (matchesRequest(path, "getGuids.xml"))
        return answerGuids(true);
    if (matchesRequest(path, "guids.xml"))
        return answerGuids(false);
    if (matchesRequest(path, "dateTime.xml"))
        return answerDateTime();
    if (matchesRequest(path, "system.conf"))
        return answerSystemConf();
    if (matchesRequest(path, "info.html"))
        return answerInfoHtml();
    if (matchesRequest(path, "timeZones.xml"))
        return answerTimeZones();
    if (matchesRequest(path, "selectVarsDialog.xml"))
        return answerSelectVarsDialog();
    if (matchesRequest(path, "busyPlaces.xml"))
        return answerBusyPlaces();
    if (matchesRequest(path, "getToolbars.xml"))
        return answerToolbars();
    if (matchesRequest(path, "getUsersDataBase.xml"))
        return answerUsersDataBase();
    if (matchesRequest(path, "setup.json"))
        return answerSetupJson();
    // Names not matched above, help among them, are left to the base class.
    return XCProcessHttpRequest::process();
}

bool XCProcessHttpRequestGetSystem::writeOkHeader(bool noCache) {
    // A client that takes deflate gets a compressed body and others a chunked one. Either way no
    // length is given, so the tags can be written as they are produced.
    int flags =
        getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked;
    if (noCache)
        flags |= XCHttpResponse::FlagNoCache;
    return getResponse()->writeHeader(200, flags);
}

int XCProcessHttpRequestGetSystem::combineDeviceStatus(const std::vector<int>& statuses) {
    // An empty list gives 1. Statuses 1 and 4 give 4; 4 followed by 2 gives 2; 130 counts like an
    // odd status.
    int result = 1;
    for (int status : statuses) {
        if ((status & 1) != 0 || status == 130)
            continue;
        if (status == 4) {
            // The loop goes on after a 4, because a later status may still turn the result into 2.
            result = 4;
            continue;
        }
        // Nothing outranks 2, so the remaining statuses need no look.
        return 2;
    }
    return result;
}

int XCProcessHttpRequestGetSystem::answerStatus() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    std::vector<int> statuses;
    // Rights shape the result: a device hidden from the user does not affect the combined status.
    forEachSeenDevice(FieldDevices, [&](XCDriver& driver) { statuses.push_back(driver.getStatus()); });
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("systemStatus");
    writeIntElement("deviceStatus", combineDeviceStatus(statuses));
    // Without hooks the text is empty and guidFromText gives the null GUID, so the element is
    // present either way.
    writeGuidElement("systemId", guidFromText(hooks ? hooks->getEngineIdText() : XCString()));
    // Each row binds an element name to a resource kind of the hooks, so a changed number reports
    // the stamp of something else under an old name.
    const struct {
        const char* name;
        int kind;
    } guids[] = {{"deviceId", 5}, {"calculatedVariablesId", 2}, {"scadaId", 15}, {"reportId", 14}};
    for (const auto& g : guids)
        writeGuidElement(g.name, guidFromText(hooks ? hooks->getResourceGuid(g.kind) : XCString()));
    // The active events are counted once the event server evaluates them.
    writeIntElement("activeEvents", 0);
    writeGuidElement("eventId", guidFromText(hooks ? hooks->getResourceGuid(9) : XCString()));
    // The stamps of the users and of the rights: a server that mirrors this
    // one reads again what its login may do once either changes.
    writeGuidElement("authoritationId", guidFromText(hooks ? hooks->getResourceGuid(1) : XCString()));
    writeGuidElement("usersDataBaseId", guidFromText(hooks ? hooks->getResourceGuid(20) : XCString()));
    // This run's own id: a client that keeps state here (a central
    // server's events listener) sees a restart in it, however quick.
    writeGuidElement("startId", guidFromText(XCString(processStartId())));
    writeTag("/systemStatus");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerInformationXml() {
    return writeSystemInformationXml(*this);
}

int XCProcessHttpRequestGetSystem::answerEventsActions() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    // The event server writes the whole answer, the client actions of the
    // events whose group the requester may act on.
    XCEventServer* server = XCEventServer::instance();
    // Without a server the 503 is sent here, because nothing else would write a header; otherwise
    // the server writes header and body and its result is returned as is.
    if (server == nullptr) {
        getResponse()->writeHeader(503, 0);
        return finish();
    }
    return server->writeEventsActions(*getRequestHeader(), *getResponse());
}

int XCProcessHttpRequestGetSystem::answerLanguageStrings() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    XCWString code;
    getUriParams().getChildText(code, L"lng", L"");
    // A language is required, so a request without lng is refused with 400 before the ids are
    // read.
    if (code.length() == 0) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    // A set drops repeated ids and hands them on in ascending order.
    std::set<int> ids;
    const XmlNode* params = getUriParams().getRoot();
    if (params != nullptr) {
        for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"id"))
                continue;
            const XCWString& text = (*it)->getText();
            // Ids without the IDS_ prefix are skipped silently, so one bad id does not spoil the
            // rest.
            if (text.length() < 4 || std::wcsncmp(text.data(), L"IDS_", 4) != 0)
                continue;
            // The four prefix characters are stepped over, so IDS_36187 gives 36187. The
            // conversion stops where the number ends, and a bare IDS_ gives 0.
            ids.insert(static_cast<int>(std::wcstol(text.data() + 4, nullptr, 10)));
        }
    }
    // The JSON form (the HTML5 client's texts) is asked for by its name.
    if (std::strncmp(getPath().data(), "languageStrings.json", 20) == 0)
        return writeLanguageStringsJson(*this, code, ids);
    // The test above compares the first 20 characters, the length of the JSON name, because the
    // path may carry a query string after it.
    return writeLanguageStringsXml(*this, code, ids);
}

// Both GUID requests give the same document; the flag only selects whether the editing or the
// viewing right is asked for.
int XCProcessHttpRequestGetSystem::answerGuids(bool editing) {
    if (editing ? !requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea)
                : !requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("guids");
    // Without hooks the loop body is not entered and the list comes out empty. Kinds that are
    // unavailable or nameless are skipped, as the name becomes the element's tag.
    for (int kind = 0; hooks != nullptr && kind < kGuidKindCount; ++kind) {
        if (!hooks->isResourceGuidAvailable(kind))
            continue;
        const XCWString name = hooks->getResourceKindName(kind);
        if (name.length() == 0)
            continue;
        writeGuidElement(name.data(), guidFromText(hooks->getResourceGuid(kind)));
    }
    writeTag("/guids");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerDateTime() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    XCDateTime utc, local;
    utc.setToNowUtc();
    local.setToNowLocal();
    XCString utcText, localText;
    formatDateTimeCompact(utcText, utc, false, false);
    formatDateTimeCompact(localText, local, false, false);
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("systemDateTime");
    writeElement("dateTime", utcText);
    writeElement("dateTimeLTC", localText);
    writeTag("/systemDateTime");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerSystemConf() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    XCString text;
    // A file that cannot be read is answered as an empty text with 200 and length 0, so the client
    // sees no error.
    if (!readSystemConfText(text))
        text = XCString();
    getResponse()->setContentType("text/plain; charset=utf-8");
    // The length goes into the header, so the text must be complete before this call, and the
    // content type must be set before it as well.
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength,
                               static_cast<int>(text.length()));
    // After a failed write the announced length cannot be met, so 0 is returned instead of
    // finishing the answer. An empty text needs no write.
    if (text.length() > 0 && !getResponse()->write(text.data(), text.length()))
        return 0;
    return finish();
}

int XCProcessHttpRequestGetSystem::answerInfoHtml() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    std::string page = "<html><body>";
    {
        std::string version;
        // The host's version file is optional: when it does not open, the page simply has no
        // platform lines.
        const int fd = ::open(XCHostPath::map("/etc/version").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char buffer[1024];
            std::string content;
            ssize_t n;
            // The size is tested before a piece is added, which bounds the text near 64 KB: at
            // 65535 bytes one more piece of 1024 is taken, giving 66559 at most.
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && content.size() < 65536)
                content.append(buffer, static_cast<size_t>(n));
            ::close(fd);
            size_t start = 0;
            // Gives one page line per file line. For a, newline, b the first turn takes 0 to 1 and
            // the next starts at 2; the missing final newline makes end the size, 3, so start
            // becomes 4 and the loop ends.
            while (start < content.size()) {
                size_t end = content.find('\n', start);
                if (end == std::string::npos)
                    end = content.size();
                page += "Platform version: " + systemHtml(content.substr(start, end - start)) + "<br />";
                start = end + 1;
            }
        }
    }
    page += "Server: " + systemHtml(systemUtf8(hooks ? hooks->getProgramName() : XCWString())) + " " +
            buildVersion();
    page += "<br />Options: Scada Report Events ";
    page += "<br />Languages: ";
    std::vector<std::string> codes;
    for (const XCHostLanguage& language : readInstalledLanguages())
        codes.push_back(language.id);
    // Sorted so that the page does not depend on the order in which the languages were found.
    std::sort(codes.begin(), codes.end());
    for (const std::string& code : codes)
        page += systemHtml(code) + " ";
    page += "<br />Drivers: <ul>";
    std::vector<std::string> drivers;
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    for (int index = 0; table != nullptr && index < kSystemDriverIndexes; ++index) {
        // Indexes without an available driver are passed over, and a driver with an empty display
        // name is not listed.
        if (!table->isAvailable(index))
            continue;
        const std::string name = systemUtf8(table->getDriverDisplayName(index));
        if (!name.empty())
            drivers.push_back(name);
    }
    // The sort compares bytes, so capitals come before small letters.
    std::sort(drivers.begin(), drivers.end());
    for (const std::string& name : drivers)
        page += "<li>" + systemHtml(name) + "</li>";
    page += "</ul><br /></body></html>";
    writeOkHeader(true);
    getResponse()->writeText(page.data(), static_cast<int>(page.size()));
    return finish();
}

int XCProcessHttpRequestGetSystem::answerTimeZones() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    std::vector<XCWString> names;
    listZoneNames(names);
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("olsonTimeZones");
    for (const XCWString& name : names)
        writeElementWide("timeZone", name.data());
    writeTag("/olsonTimeZones");
    return finish();
}

// The dialog of a busy-places search: 400 for another type (the last "type"
// parameter decides) or for metrics that cannot be set up.
int XCProcessHttpRequestGetSystem::answerSelectVarsDialog() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    XCWString type;
    if (const XmlNode* query = getUriParams().getRoot())
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"type"))
                type = (*it)->getText();
    XCWString cxDpi, cyDpi, fontHeight;
    getUriParams().getChildText(cxDpi, L"cxDpi", L"");
    getUriParams().getChildText(cyDpi, L"cyDpi", L"");
    getUriParams().getChildText(fontHeight, L"fontHeight", L"");
    XCDriverLayoutMetrics metrics;
    // The type is tested first, so the metrics are not set up for a request that is refused
    // anyway.
    if (!type.equals(L"SEARCH_PLACES") ||
        !setupRequestMetrics(metrics, cxDpi.data(), cyDpi.data(), fontHeight.data())) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    XmlDocument form;
    // A result other than 1 or a form without a root means there is no dialog; it is checked
    // before the header so that 404 can still be sent.
    if (createSearchBusyPlacesSelection(form, &metrics) != 1 || form.getRoot() == nullptr) {
        getResponse()->writeHeader(404, 0);
        return finish();
    }
    writeOkHeader(true);
    writeXmlNode(form.getRoot(), true);
    return finish();
}

int XCProcessHttpRequestGetSystem::answerBusyPlaces() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    // Both dates or neither: without them the table shows the current week.
    XCQueryPeriod period;
    int result = 0;
    if (!readPeriod(period, XCQueryPeriod::DatesPaired, result))
        return result;
    // The parking sensors the user sees, by name, then each looked up again
    // so that it is held while its records are read.
    std::vector<XCWString> names;
    forEachSeenDevice(FieldDevices, [&](XCDriver& driver) {
        if (driver.isParkingSensor())
            names.push_back(driver.getName());
    });
    // held keeps the devices alive while sensors passes plain pointers to the table; both must
    // last until writeXml returns.
    std::vector<HeldDevice> held;
    std::vector<XCDriver*> sensors;
    for (const XCWString& name : names) {
        HeldDevice driver = findSeenDevice(name);
        // The device may have gone or been replaced since its name was noted, so the sensor test
        // is repeated on the held one.
        if (!driver || !driver->isParkingSensor())
            continue;
        // The pointer is taken before the move, since driver must not be relied on afterwards.
        sensors.push_back(driver.get());
        held.push_back(std::move(driver));
    }
    XCXmlCreatorTableBusyPlaces builder;
    builder.setPeriod(period.getBegin(), period.getEnd());
    // A false result is taken to mean that no header went out yet, which leaves room for the 404.
    if (!builder.writeXml(*getRequestHeader(), *getResponse(), sensors))
        getResponse()->writeHeader(404, 0);
    return finish();
}

int XCProcessHttpRequestGetSystem::answerToolbars() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("toolbars");
    writeTag("mainToolbar");
    // Outside the parking product the toolbar is sent empty rather than refused.
    if (hooks != nullptr && hooks->isParkingProduct()) {
        writeTag("button");
        writeElement("type", "SELECT_VARS_TABLE");
        writeTag("text");
        writeElement("textId", "IDS_36187");
        writeTag("/text");
        XCString image;
        // An image that does not load leaves the button with its text alone.
        if (hooks->loadImageAsBase64(image, XCWString(L"SYSTEM-search-places.png"))) {
            writeTag("image");
            writeElement("image64", image);
            writeTag("/image");
        }
        // Two requests belong to the button: the first fetches the dialog, the second the table.
        // The type sent with the first must be the word answerSelectVarsDialog accepts.
        writeTag("request");
        writeElement("uri", "/services/system/selectVarsDialog.xml");
        writeTag("param");
        writeElement("name", "type");
        writeElement("value", "SEARCH_PLACES");
        writeTag("/param");
        writeTag("/request");
        writeTag("request");
        writeElement("uri", "/services/system/busyPlaces.xml");
        writeTag("/request");
        writeTag("/button");
    }
    writeTag("/mainToolbar");
    writeTag("/toolbars");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerSetupJson() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    const XCString& path = getPath();
    // The option has to end the path: setup.json?default=true matches, the same with &x=1 after it
    // does not. The length test keeps the start position from wrapping below zero, where compare
    // would throw.
    const bool defaults =
        path.length() >= 13 && std::string(path.data()).compare(path.length() - 13, 13, "?default=true") == 0;
    // The editing right covers the whole configuration: the set-up counts
    // every device, whatever the user may see of them.
    const std::string document = buildHostSetupJson(defaults, countDevicesIgnoringRights());
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength,
                               static_cast<int>(document.size()));
    if (!getResponse()->write(document.data(), static_cast<int>(document.size())))
        return 0;
    return finish();
}

// ---------------------------------------------------------------------------
// The editor's configuration reads and engine settings. The three reads load
// their file anew for every request and copy it element by element; stored
// passwords and PINs are copied as they stand, because the editor writes the
// documents back whole: they go only to the editing right and are never
// logged.

namespace {

// Resource kinds of the change stamps of these answers.
const int kPreferencesGuidKind = 13;
// Shared by the rights and the users answers, so both carry the same stamp.
const int kAuthoritationGuidKind = 1;
// The reload of resetEngine.xml waits this long for another holder of the
// busy flag.
const int kResetBusyWaitMs = 60000;

// Loads a file of the configuration folder; false when it does not load or
// has no root.
bool loadCfgDocument(XmlDocument& document, const wchar_t* name) {
    const XCWString folder = editorCfgPath();
    // Without a folder the bare name would be looked up relative to the working directory.
    if (folder.isEmpty())
        return false;
    return document.load(concat(folder, name).data()) && document.hasRoot();
}

// A null node yields the default directly, so callers may pass on the result of an unsuccessful
// findNode.
XCWString textAt(const XmlNode* node, const wchar_t* path, const wchar_t* defaultValue = L"") {
    XCWString text;
    if (node != nullptr)
        node->getChildText(text, path, defaultValue);
    else
        text = defaultValue;
    return text;
}

// The element name with the text at the path below node; nothing for an
// empty or missing text.
// A stored password or access code goes out only as whether it is set.
void copyText(XCProcessHttpRequest& request, const char* name, const XmlNode* node, const wchar_t* path) {
    const XCWString text = textAt(node, path);
    XCWString wideName;
    utf8ToWide(wideName, XCString(name));
    // The output name decides what is secret, not the path. A set secret is replaced by the
    // kSecretIsSet marker, while an empty one stays empty, so the editor can tell the two apart.
    const bool secret = isSecretElementName(wideName) && !text.isEmpty();
    request.writeElementWide(name, secret ? kSecretIsSet : text.data());
}

// One text child per name, each from the child of the same name.
void copyTexts(XCProcessHttpRequest& request, const XmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        XCWString wide;
        utf8ToWide(wide, XCString(name));
        copyText(request, name, node, wide.data());
    }
}

// The group element holding the texts at prefix + name for each name.
void copyGroup(XCProcessHttpRequest& request, const char* group, const XmlNode* root, const wchar_t* prefix,
               std::initializer_list<const char*> names) {
    // The prefix must end in a slash, since the name is appended directly: preferences/smtp/ and
    // port make preferences/smtp/port. The name alone is what copyText tests for secrets.
    request.writeTag(group);
    for (const char* name : names) {
        XCWString path(prefix);
        XCWString wide;
        utf8ToWide(wide, XCString(name));
        path += wide;
        copyText(request, name, root, path.data());
    }
    request.writeTag((std::string("/") + group).c_str());
}

// "profiles" with one "profile" holding "name" per child of the element's
// "profiles".
void copyProfileNames(XCProcessHttpRequest& request, const XmlNode* element) {
    request.writeTag("profiles");
    // The null test lets a missing element give an empty profiles group.
    const XmlNode* profiles = element == nullptr ? nullptr : element->findNode(L"profiles");
    if (profiles != nullptr) {
        for (auto it = profiles->childrenBegin(); it != profiles->childrenEnd(); ++it) {
            request.writeTag("profile");
            copyText(request, "name", *it, L"name");
            request.writeTag("/profile");
        }
    }
    request.writeTag("/profiles");
}

// A list of mail or phone lists of the users data base.
void copyContactLists(XCProcessHttpRequest& request, const XmlNode* root, const char* listsName,
                      const char* listName, const wchar_t* itemsPath, const char* itemName,
                      const wchar_t* userItemPath, const char* userItemName) {
    // Used for both mails and phones with different names. listsName serves as output tag and as
    // the node looked up, and itemsPath likewise, so itemsPath has to be a single element name and
    // not a longer path.
    const std::string end = std::string("/") + listsName;
    request.writeTag(listsName);
    XCWString wideLists;
    utf8ToWide(wideLists, XCString(listsName));
    const XmlNode* lists = root->findNode(wideLists.data());
    if (lists != nullptr) {
        for (auto it = lists->childrenBegin(); it != lists->childrenEnd(); ++it) {
            const XmlNode* list = *it;
            request.writeTag(listName);
            copyTexts(request, list, {"id", "name", "description"});
            // A list without items or users gets no empty group for them, unlike the outer lists
            // element, which is written in either case.
            if (const XmlNode* items = list->findNode(itemsPath)) {
                request.writeTag(itemsPath);
                for (auto item = items->childrenBegin(); item != items->childrenEnd(); ++item)
                    request.writeElementWide(itemName, (*item)->getText().data());
                request.writeTag(concat(XCWString(L"/"), itemsPath).data());
            }
            if (const XmlNode* users = list->findNode(L"users")) {
                request.writeTag("users");
                for (auto user = users->childrenBegin(); user != users->childrenEnd(); ++user) {
                    request.writeTag("user");
                    copyText(request, "id", *user, L"id");
                    copyText(request, userItemName, *user, userItemPath);
                    request.writeTag("/user");
                }
                request.writeTag("/users");
            }
            request.writeTag((std::string("/") + listName).c_str());
        }
    }
    request.writeTag(end.c_str());
}

} // namespace

// Turns the stored spelling of a known type into capitals: DeviceForce becomes DEVICEFORCE. The
// comparison is exact, so other words, including ones already in capitals, come back unchanged.
XCWString XCProcessHttpRequestGetSystem::authoritationResourceType(const XCWString& stored) {
    static const wchar_t* const known[] = {
        L"Device", L"DeviceForce", L"DeviceConfig",        L"Report", L"Screen",    L"Force",
        L"Event",  L"Special",     L"CalculatedVariables", L"Zone",   L"ZoneForce", L"ZoneConfig"};
    for (const wchar_t* word : known) {
        if (stored.equals(word)) {
            XCWString upper(stored);
            for (uint32_t i = 0; i < static_cast<uint32_t>(upper.length()); ++i)
                upper.at(i) = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(upper.at(i))));
            return upper;
        }
    }
    return stored;
}

// Works like the type conversion, but with its own list of fixed words: SystemEvents becomes
// SYSTEMEVENTS, while an id such as 12 is returned as stored.
XCWString XCProcessHttpRequestGetSystem::authoritationResourceId(const XCWString& stored) {
    static const wchar_t* const known[] = {L"Actived", L"Notified",  L"Logger",      L"Acknowledge",
                                           L"Actions", L"Variables", L"SystemEvents"};
    for (const wchar_t* word : known) {
        if (stored.equals(word)) {
            XCWString upper(stored);
            for (uint32_t i = 0; i < static_cast<uint32_t>(upper.length()); ++i)
                upper.at(i) = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(upper.at(i))));
            return upper;
        }
    }
    return stored;
}

int XCProcessHttpRequestGetSystem::answerPreferences() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    XmlDocument document;
    // A failed load is not an error to the client: it gets a 200 with the GUID pair and no
    // settings. root may be null in that case and is used only under loaded.
    const bool loaded = loadCfgDocument(document, L"default.xcfg");
    const XmlNode* root = document.getRoot();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("preferences");
    writeEditorGuidPair(*this, kPreferencesGuidKind);
    if (loaded) {
        copyText(*this, "authentication", root, L"preferences/authentication");
        copyText(*this, "startScreen", root, L"preferences/startScreen");
        copyText(*this, "startDevice", root, L"preferences/startDevice");
        copyText(*this, "startReport", root, L"preferences/startReport");
        copyText(*this, "startReportGroupBy", root, L"preferences/startReportGroupBy");
        writeTag("startWebClient");
        // The web client has defaults, HTML5 and html5/index.html, for a file that does not name
        // one; the copied settings around it have no such fallback.
        writeElementWide("id", textAt(root, L"preferences/startWebClient/id", L"HTML5").data());
        writeElementWide("path",
                         textAt(root, L"preferences/startWebClient/path", L"html5/index.html").data());
        writeTag("/startWebClient");
        writeTag("logOptions");
        // The level is a fixed word here and is not read from the file.
        writeElement("logLevel", "NONE");
        writeTag("/logOptions");
        copyText(*this, "saveSystemEvents", root, L"preferences/saveSystemEvents");
        copyGroup(*this, "client", root, L"preferences/client/",
                  {"activeMenu", "activeToolBar", "activeStatusBar"});
        // The password passes through copyText, so a stored one goes out as the marker if
        // isSecretElementName knows the name.
        copyGroup(*this, "smtp", root, L"preferences/smtp/",
                  {"from", "server", "port", "authenticated", "ssl", "user", "password", "sizeQueue"});
        copyGroup(*this, "rss", root, L"preferences/rss/", {"active", "url", "items"});
        copyGroup(*this, "publicAddress", root, L"preferences/publicAddress/", {"address", "socket"});
        copyGroup(*this, "modem", root, L"preferences/modem/", {"port", "pin", "baudRate"});
    }
    writeTag("/preferences");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerAuthoritation() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    XmlDocument document;
    const bool loaded = loadCfgDocument(document, L"security.xcfg");
    const XmlNode* root = document.getRoot();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("authoritation");
    writeEditorGuidPair(*this, kAuthoritationGuidKind);
    if (loaded) {
        writeTag("profiles");
        // The outer tags stand outside this test, so a file without profiles still gives an empty
        // profiles element.
        if (const XmlNode* profiles = root->findNode(L"security/profiles")) {
            for (auto it = profiles->childrenBegin(); it != profiles->childrenEnd(); ++it) {
                writeTag("profile");
                copyText(*this, "name", *it, L"name");
                writeTag("resources");
                if (const XmlNode* resources = (*it)->findNode(L"resources")) {
                    for (auto r = resources->childrenBegin(); r != resources->childrenEnd(); ++r) {
                        writeTag("resource");
                        // Type and id have separate word lists, so a known type word appearing as
                        // an id is left as it is.
                        writeElementWide("type", authoritationResourceType(textAt(*r, L"type")).data());
                        writeElementWide("id", authoritationResourceId(textAt(*r, L"id")).data());
                        writeTag("/resource");
                    }
                }
                writeTag("/resources");
                writeTag("/profile");
            }
        }
        writeTag("/profiles");
        writeTag("users");
        if (const XmlNode* users = root->findNode(L"security/users")) {
            for (auto it = users->childrenBegin(); it != users->childrenEnd(); ++it) {
                writeTag("user");
                copyText(*this, "id", *it, L"id");
                // copyProfileNames looks for a profiles child of the element it is given, so it
                // serves the users here and noAuthenticatedUser below.
                copyProfileNames(*this, *it);
                writeTag("/user");
            }
        }
        writeTag("/users");
        writeTag("noAuthenticatedUser");
        if (const XmlNode* anonymous = root->findNode(L"security/noAuthenticatedUser")) {
            copyText(*this, "enabled", anonymous, L"enabled");
            copyProfileNames(*this, anonymous);
            // These names are the same in the file and in the answer, which copyTexts relies on.
            copyTexts(*this, anonymous,
                      {"activeMenu", "activeToolBar", "activeStatusBar", "startDefault", "startScreen",
                       "startDevice", "startReport", "startReportGroupBy"});
        }
        writeTag("/noAuthenticatedUser");
    }
    writeTag("/authoritation");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerUsersDataBase() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    XmlDocument document;
    const bool loaded = loadCfgDocument(document, L"users.xcfg");
    const XmlNode* root = document.getRoot();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("usersDB");
    writeEditorGuidPair(*this, kAuthoritationGuidKind);
    if (loaded) {
        // The version is a fixed text of the answer, not one read from the file.
        writeElement("version", "4.29.0");
        writeTag("users");
        if (const XmlNode* users = root->findNode(L"users")) {
            for (auto it = users->childrenBegin(); it != users->childrenEnd(); ++it) {
                const XmlNode* user = *it;
                writeTag("user");
                copyTexts(*this, user,
                          {"id", "name", "password", "activeMenu", "activeToolBar", "activeStatusBar",
                           "startDefault", "startScreen", "startDevice", "startReport",
                           "startReportGroupBy"});
                // params appears only for a user who has it in the file, whereas the users element
                // around it is written even when empty.
                if (const XmlNode* params = user->findNode(L"params")) {
                    writeTag("params");
                    for (auto p = params->childrenBegin(); p != params->childrenEnd(); ++p) {
                        writeTag("param");
                        copyTexts(*this, *p, {"type", "item", "value"});
                        writeTag("/param");
                    }
                    writeTag("/params");
                }
                writeTag("/user");
            }
        }
        writeTag("/users");
        // In this call a list's mails holds mail items by their text, and its users hold an id and
        // a mail apiece. The next call does the same with phones.
        copyContactLists(*this, root, "mailsList", "mailList", L"mails", "mail", L"mail", "mail");
        copyContactLists(*this, root, "phonesList", "phoneList", L"phones", "phone", L"phone", "phone");
        writeTag("columnsOrder");
        if (const XmlNode* columns = root->findNode(L"columnsOrder")) {
            // The children are copied in file order, which carries the column order.
            for (auto it = columns->childrenBegin(); it != columns->childrenEnd(); ++it) {
                writeTag("column");
                copyTexts(*this, *it, {"type", "item"});
                writeTag("/column");
            }
        }
        writeTag("/columnsOrder");
    }
    writeTag("/usersDB");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerConfigureHttpServer() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    XCWString port, user, password;
    getUriParams().getChildText(port, L"port", L"");
    getUriParams().getChildText(user, L"user", L"");
    getUriParams().getChildText(password, L"password", L"");
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // Stands when the request names no port, user or password; then no setting is handed to the
    // engine.
    const char* errorCode = "NO_CHANGE_NEEDED";
    if (!port.isEmpty() || !user.isEmpty() || !password.isEmpty()) {
        // The settings are saved into the engine file: one that cannot be
        // read is not replaced by one that holds only them.
        int result = 0;
        // When the file is unusable the helper has set result, and the settings are left alone.
        if (!configFilesUsable(kEngineConfigFile, result))
            return result;
        // A port that is empty or not a number keeps the server's port:
        // read as 0 it would have the server listen wherever the system
        // puts it. A number no port can have is refused like a busy one.
        long number = 0;
        bool numeric = !port.isEmpty();
        // Reads the digits by hand: 8080 grows as 8, 80, 808, 8080, and 80a is not numeric. Once
        // number is above 65535 it stops growing, so a long digit string cannot overflow; 70000
        // stays above the limit and is refused below.
        for (const wchar_t* p = port.data(); numeric && *p != 0; ++p) {
            if (*p < L'0' || *p > L'9')
                numeric = false;
            else if (number <= 65535)
                number = number * 10 + (*p - L'0');
        }
        // The current port is passed on together with a new user or password, so those can be
        // changed alone.
        if (!numeric)
            number = hooks != nullptr ? hooks->getHttpPort() : 0;
        // Clears what an earlier save on this thread left behind, so that a failure found after
        // setEngineConfig belongs to this attempt.
        XmlDocument::forgetSaveFailure();
        // The range is tested before the call, so a number such as 70000 changes nothing. No save
        // was tried then, no failure is recorded, and the answer becomes PORT_UNAVAILABLE.
        if (number <= 65535 && hooks != nullptr &&
            hooks->setEngineConfig(static_cast<int>(number), user, password)) {
            errorCode = "NO_ERROR";
            postSystemEvent(new SystemEventEngineHttpModify(), XCWString(L""));
        } else if (!XmlDocument::threadSaveFailure().isEmpty()) {
            // The port was free: the engine file could not be written.
            return answerSaveFailure();
        } else {
            errorCode = "PORT_UNAVAILABLE";
        }
    }
    // A failed port change is still a 200; the client has to read errorCode.
    writeOkHeader(false);
    writeXmlDeclaration();
    writeTag("http");
    writeElement("errorCode", errorCode);
    writeTag("/http");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerResetEngine() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // The flag must be won before the guard below exists, or a refused request would clear the
    // flag of the reload that holds it.
    if (hooks == nullptr || !hooks->setEngineBusy(true, kResetBusyWaitMs)) {
        // Another reload holds the engine: this one is not run on top of it.
        getResponse()->writeHeader(503, 0);
        return finish();
    }
    // The flag is given back however the request ends, a reload that throws
    // included; until then every other request is answered 503.
    struct BusyRelease {
        const XCHttpServiceHooks* hooks;
        // Runs when release leaves scope, after the answer has been written, since the return
        // expression is evaluated before the destructor.
        ~BusyRelease() { hooks->setEngineBusy(false, 0); }
    } release{hooks};
    // A file that cannot be read would be replaced by defaults: the
    // configuration in force is kept and the refusal says which file.
    XCString refusal;
    // A refusal leaves through answerError, and the destructor still clears the flag.
    if (!hooks->reloadEngineWhileBusy(&refusal) && !refusal.isEmpty())
        return answerError(500, XCString(kReloadRefusedText) + refusal);
    postSystemEvent(new SystemEventEngineComReset(), XCWString(L""));
    writeOkHeader(false);
    writeXmlDeclaration();
    writeTag("engine");
    writeElement("errorCode", "NO_ERROR");
    writeTag("/engine");
    return finish();
}
