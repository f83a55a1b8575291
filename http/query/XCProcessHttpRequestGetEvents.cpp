#include "http/query/XCProcessHttpRequestGetEvents.h"

#include <vector>

#include "events/XCEventServer.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "tables/XCXmlCreatorTableEvents.h"

namespace {

// The change stamps of the time tables and of the events.
const int kEventsCalendarsGuidKind = 10;
const int kEventsGuidKind = 9;

XCWString eventsQueryParam(const XmlDocument& params, const wchar_t* name, const wchar_t* defaultValue) {
    XCWString out = defaultValue;
    if (const XmlNode* root = params.getRoot())
        root->getChildText(out, name, defaultValue);
    return out;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestGetEvents::create() {
    return new XCProcessHttpRequestGetEvents();
}

int XCProcessHttpRequestGetEvents::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "notified.xml"))
        return answerNotified();
    if (matchesRequest(path, "actived.xml"))
        return answerActived();
    if (matchesRequest(path, "logger.xml"))
        return answerLogger();
    if (matchesRequest(path, "table.xml"))
        return answerTable();
    if (matchesRequest(path, "getCalendars.xml"))
        return answerCalendars();
    if (matchesRequest(path, "get.xml"))
        return answerGet();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestGetEvents::answerStatus(int status) {
    getResponse()->writeHeader(status, 0);
    return finish();
}

int XCProcessHttpRequestGetEvents::answerNotified() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCEventServer* server = XCEventServer::instance();
    if (server == nullptr)
        return answerStatus(503);
    return server->writeNotifiedEvents(*getRequestHeader(), *getResponse());
}

int XCProcessHttpRequestGetEvents::answerActived() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCEventServer* server = XCEventServer::instance();
    if (server == nullptr)
        return answerStatus(503);
    return server->writeActiveEvents(*getRequestHeader(), *getResponse());
}

int XCProcessHttpRequestGetEvents::answerLogger() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCDateTime begin, end;
    int result = 0;
    if (!readNeededPeriod(begin, end, result))
        return result;
    XCEventServer* server = XCEventServer::instance();
    if (server == nullptr)
        return answerStatus(503);
    // The dates name local days; the records are kept in UTC.
    return server->writeLoggerEvents(*getRequestHeader(), *getResponse(), XCDateTime::localToUtc(begin),
                                     XCDateTime::localToUtc(end));
}

int XCProcessHttpRequestGetEvents::answerTable() {
    XCQueryPeriod period;
    int result = 0;
    if (!readPeriodAfterLogin(period, 0, result))
        return result;
    XCXmlCreatorTableEvents creator;
    bool totalized = false;
    int infoFlags = 0;
    // The parameters in their order.
    if (const XmlNode* query = getUriParams().getRoot()) {
        for (auto it = query->childrenBegin(); it != query->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            const XCWString& value = (*it)->getText();
            if (name.equals(L"event"))
                creator.addEvent(value);
            else if (name.equals(L"group"))
                creator.addGroup(value);
            else if (name.equals(L"totalized"))
                totalized = value.equals(L"T");
            else if (name.equals(L"info"))
                infoFlags |= value.equals(L"TOOLBAR")     ? 4
                             : value.equals(L"VALUES")    ? 1
                             : value.equals(L"TABLEINFO") ? 2
                             : value.equals(L"ALL")       ? 7
                                                          : 0;
        }
    }
    creator.setPeriod(period.getBegin(), period.getEnd(), infoFlags == 0 ? 7 : infoFlags, period.getGroupBy(),
                      totalized);
    creator.writeXml(*getRequestHeader(), *getResponse());
    return finish();
}

int XCProcessHttpRequestGetEvents::answerConfigDocument(const char* rootName, int guidKind,
                                                        const wchar_t* fileName,
                                                        const std::vector<const wchar_t*>& sections) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // The file is read before the answer begins: one that is present but
    // does not read is refused with its place (the events it held stay in
    // force, and an empty list would tell the editor there are none). An
    // absent file is answered as holding nothing.
    XmlDocument document;
    XCWString path = hooks != nullptr ? hooks->getCfgPath() : XCWString();
    if (!path.isEmpty()) {
        path += fileName;
        XCString refusal = unusableFileReason(path);
        // A file broken between the check and the read is refused as well.
        if (refusal.isEmpty() && !document.load(path.data()))
            refusal = unusableFileReason(path);
        if (!refusal.isEmpty())
            return answerError(500, XCString(kUnusableConfigFileText) + refusal);
    }
    getResponse()->writeHeader(200, XCHttpResponse::FlagNoCache |
                                        (getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                                              : XCHttpResponse::FlagChunked));
    writeXmlDeclaration();
    writeTag(rootName);
    const XCString guid = hooks != nullptr ? hooks->getResourceGuid(guidKind) : XCString();
    writeElement("id", guid);
    writeElement("idEngine", guid);
    if (document.getRoot() != nullptr) {
        for (const wchar_t* section : sections) {
            if (const XmlNode* node = document.getRoot()->findNode(section))
                writeXmlNodeLowerFirst(node);
        }
    }
    XCString endTag("/");
    endTag += rootName;
    writeTag(endTag.data());
    return finish();
}

int XCProcessHttpRequestGetEvents::answerCalendars() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    return answerConfigDocument("eventsCalendars", kEventsCalendarsGuidKind, L"default.xtmt",
                                {L"days", L"weeks", L"calendars"});
}

int XCProcessHttpRequestGetEvents::answerGet() {
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    const XCWString info = eventsQueryParam(getUriParams(), L"info", L"ALL");
    std::vector<const wchar_t*> sections;
    if (info.equals(L"ALL"))
        sections = {L"eventsGroups", L"events"};
    else if (info.equals(L"GROUPS"))
        sections = {L"eventsGroups"};
    else if (info.equals(L"EVENTS"))
        sections = {L"events"};
    return answerConfigDocument("systemEvents", kEventsGuidKind, L"default.xeve", sections);
}
