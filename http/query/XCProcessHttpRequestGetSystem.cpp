#include "http/query/XCProcessHttpRequestGetSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/HostSystemConf.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeZone.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/XCHostSetupDocument.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCHostLanguages.h"
#include "http/webtools/XCLanguageStringsAnswer.h"
#include "http/webtools/XCSystemInformationAnswer.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "platform/XCHostPath.h"

namespace {

const int kGuidKindCount = 23;
const int kSystemDriverIndexes = 245;

const wchar_t* const kSystemArea = L"SYSTEM";
const wchar_t* const kEditionArea = L"EDITION";

XCGuid guidFromText(const XCString& text) {
    XCGuid guid;
    if (text.length() > 0) {
        XCWString wide;
        utf8ToWide(wide, text);
        guid.parse(wide);
    }
    return guid;
}

std::string systemHtml(const std::string& text) {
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
    if (matchesRequest(path, "setup.json"))
        return answerSetupJson();
    return XCProcessHttpRequest::process();
}

bool XCProcessHttpRequestGetSystem::writeOkHeader(bool noCache) {
    int flags =
        getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked;
    if (noCache)
        flags |= XCHttpResponse::FlagNoCache;
    return getResponse()->writeHeader(200, flags);
}

int XCProcessHttpRequestGetSystem::answerNotYet(const char* what) {
    static const char text[] = "Not available in this build";
    getResponse()->writeHeader(501, XCHttpResponse::FlagContentLength, static_cast<int>(sizeof text - 1));
    getResponse()->writeText(text, static_cast<int>(sizeof text - 1));
    (void)what;
    return finish();
}

int XCProcessHttpRequestGetSystem::combineDeviceStatus(const std::vector<int>& statuses) {
    int result = 1;
    for (int status : statuses) {
        if ((status & 1) != 0 || status == 130)
            continue;
        if (status == 4) {
            result = 4;
            continue;
        }
        return 2;
    }
    return result;
}

int XCProcessHttpRequestGetSystem::answerStatus() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    std::vector<int> statuses;
    XCCommSystem* comm = XCCommSystem::instance();
    if (comm != nullptr) {
        for (auto it = comm->firstLevelDriversBegin(); it != comm->firstLevelDriversEnd(); ++it) {
            XCDriver* driver = *it;
            if (driver == nullptr || !driver->isVisible())
                continue;
            if (!hasRight(XCSecurityResourceKinds::KindDevice, driver->getName().data()))
                continue;
            statuses.push_back(driver->getStatus());
        }
    }
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("systemStatus");
    writeIntElement("deviceStatus", combineDeviceStatus(statuses));
    writeGuidElement("systemId", guidFromText(hooks ? hooks->getEngineIdText() : XCString()));
    const struct {
        const char* name;
        int kind;
    } guids[] = {{"deviceId", 5}, {"calculatedVariablesId", 2}, {"scadaId", 15}, {"reportId", 14}};
    for (const auto& g : guids)
        writeGuidElement(g.name, guidFromText(hooks ? hooks->getResourceGuid(g.kind) : XCString()));
    // The active events are counted once the event server evaluates them.
    writeIntElement("activeEvents", 0);
    writeGuidElement("eventId", guidFromText(hooks ? hooks->getResourceGuid(9) : XCString()));
    writeTag("/systemStatus");
    return finish();
}

int XCProcessHttpRequestGetSystem::answerInformationXml() {
    return writeSystemInformationXml(*this);
}

int XCProcessHttpRequestGetSystem::answerEventsActions() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    return answerNotYet("eventsActions");
}

int XCProcessHttpRequestGetSystem::answerLanguageStrings() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    XCWString code;
    getUriParams().getChildText(code, L"lng", L"");
    if (code.length() == 0) {
        getResponse()->writeHeader(400, 0);
        return finish();
    }
    std::set<int> ids;
    const XmlNode* params = getUriParams().getRoot();
    if (params != nullptr) {
        for (auto it = params->childrenBegin(); it != params->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"id"))
                continue;
            const XCWString& text = (*it)->getText();
            if (text.length() < 4 || std::wcsncmp(text.data(), L"IDS_", 4) != 0)
                continue;
            ids.insert(static_cast<int>(std::wcstol(text.data() + 4, nullptr, 10)));
        }
    }
    // The JSON form (the HTML5 client's texts) is asked for by its name.
    if (std::strncmp(getPath().data(), "languageStrings.json", 20) == 0)
        return writeLanguageStringsJson(*this, code, ids);
    return writeLanguageStringsXml(*this, code, ids);
}

int XCProcessHttpRequestGetSystem::answerGuids(bool editing) {
    if (editing ? !checkAccess(XCSecurityResourceKinds::KindEdition, kEditionArea)
                : !checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("guids");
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
    if (!checkAccess(XCSecurityResourceKinds::KindEdition, kEditionArea))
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
    if (!checkAccess(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    XCString text;
    if (!readSystemConfText(text))
        text = XCString();
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength,
                               static_cast<int>(text.length()));
    if (text.length() > 0 && !getResponse()->write(text.data(), text.length()))
        return 0;
    return finish();
}

int XCProcessHttpRequestGetSystem::answerInfoHtml() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    std::string page = "<html><body>";
    {
        std::string version;
        const int fd = ::open(XCHostPath::map("/etc/version").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char buffer[1024];
            std::string content;
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && content.size() < 65536)
                content.append(buffer, static_cast<size_t>(n));
            ::close(fd);
            size_t start = 0;
            while (start < content.size()) {
                size_t end = content.find('\n', start);
                if (end == std::string::npos)
                    end = content.size();
                page += "Platform version: " + systemHtml(content.substr(start, end - start)) + "<br />";
                start = end + 1;
            }
        }
    }
    page += "Server: " + systemHtml(systemUtf8(hooks ? hooks->getProgramName() : XCWString())) + " 4.29.0";
    page += "<br />Options: Scada Report Events ";
    page += "<br />Languages: ";
    std::vector<std::string> codes;
    for (const XCHostLanguage& language : readInstalledLanguages())
        codes.push_back(language.id);
    std::sort(codes.begin(), codes.end());
    for (const std::string& code : codes)
        page += systemHtml(code) + " ";
    page += "<br />Drivers: <ul>";
    std::vector<std::string> drivers;
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    for (int index = 0; table != nullptr && index < kSystemDriverIndexes; ++index) {
        if (!table->isAvailable(index))
            continue;
        const std::string name = systemUtf8(table->getDriverDisplayName(index));
        if (!name.empty())
            drivers.push_back(name);
    }
    std::sort(drivers.begin(), drivers.end());
    for (const std::string& name : drivers)
        page += "<li>" + systemHtml(name) + "</li>";
    page += "</ul><br /></body></html>";
    writeOkHeader(true);
    getResponse()->writeText(page.data(), static_cast<int>(page.size()));
    return finish();
}

int XCProcessHttpRequestGetSystem::answerTimeZones() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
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

int XCProcessHttpRequestGetSystem::answerSelectVarsDialog() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    return answerNotYet("selectVarsDialog");
}

int XCProcessHttpRequestGetSystem::answerBusyPlaces() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    return answerNotYet("busyPlaces");
}

int XCProcessHttpRequestGetSystem::answerToolbars() {
    if (!checkAccess(XCSecurityResourceKinds::KindSystem, kSystemArea))
        return finish();
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    writeOkHeader(true);
    writeXmlDeclaration();
    writeTag("toolbars");
    writeTag("mainToolbar");
    if (hooks != nullptr && hooks->isParkingProduct()) {
        writeTag("button");
        writeElement("type", "SELECT_VARS_TABLE");
        writeTag("text");
        writeElement("textId", "IDS_36187");
        writeTag("/text");
        XCString image;
        if (hooks->loadImageAsBase64(image, XCWString(L"SYSTEM-search-places.png"))) {
            writeTag("image");
            writeElement("image64", image);
            writeTag("/image");
        }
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
    if (!checkAccess(XCSecurityResourceKinds::KindEdition, kEditionArea))
        return finish();
    const XCString& path = getPath();
    const bool defaults =
        path.length() >= 13 && std::string(path.data()).compare(path.length() - 13, 13, "?default=true") == 0;
    int devices = 0;
    XCCommSystem* comm = XCCommSystem::instance();
    if (comm != nullptr)
        devices =
            static_cast<int>(std::distance(comm->firstLevelDriversBegin(), comm->firstLevelDriversEnd()));
    const std::string document = buildHostSetupJson(defaults, devices);
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagContentLength,
                               static_cast<int>(document.size()));
    if (!getResponse()->write(document.data(), static_cast<int>(document.size())))
        return 0;
    return finish();
}
