#include "http/webtools/XCEventsRecordsAnswer.h"

#include <vector>

#include "datafiles/recordsets/XCEventLoggerData.h"
#include "datafiles/recordsets/XCEventLoggerInfo.h"
#include "datafiles/recordsets/XCRemoteEventLoggerData.h"
#include "datafiles/recordsets/XCRemoteEventLoggerInfo.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCEventsCatalog.h"
#include "http/webtools/XCWebToolsResponseFormatterEventsRecordsJson.h"
#include "http/webtools/XCWebToolsResponseFormatterEventsRecordsXml.h"
#include "http/wire/XCHttpResponse.h"

namespace {

// What the request asked that the user's rights let through or kept out:
// a request whose every event is kept out by the event-records right is
// refused with that right's words, not answered as a period without
// records.
struct RecordsSight {
    bool granted = false;
    std::vector<XCWString> refused;
};

// The user may read the records of at least one of the event's groups.
bool mayReadEvent(XCProcessHttpRequest* request, const XCEventsCatalog::LocalEvent& event,
                  RecordsSight& sight) {
    for (const XCWString& group : event.groupIds)
        if (request->hasRight(XCSecurityResourceKinds::KindEventLogger, group.data())) {
            sight.granted = true;
            return true;
        }
    sight.refused.push_back(event.name);
    return false;
}

// "Acess to resource EventLogger of event 'High' not granted to user
// 'viewer'", as a refused right reads elsewhere; the events are named only
// when the request named them.
XCString refusedRecordsWords(XCProcessHttpRequest* request, const RecordsSight& sight, bool named) {
    XCString words("Acess to resource EventLogger");
    if (named) {
        words += sight.refused.size() == 1 ? " of event " : " of events ";
        for (size_t k = 0; k < sight.refused.size(); ++k) {
            XCString name;
            wideToUtf8(name, sight.refused[k]);
            words += k == 0 ? "'" : ", '";
            words += name;
            words += "'";
        }
    } else {
        words += " of the events groups";
    }
    words += " not granted to user '";
    words += request->refusedUserName();
    words += "': no event's records may be read";
    return words;
}

// Adds the remote events the engine lists for the filters, when the user
// sees the engine and may read its event records. An engine that lists
// none (it never got its building's events list) is added by its id alone,
// so that it is asked all the same and names the history it cannot read.
void addRemoteEvents(XCProcessHttpRequest* request, const XCEventsCatalog& catalog, const XCWString& engineId,
                     const XCWString& groupFilter, const XCWString& eventFilter,
                     XCRemoteEventLoggerInfo& remote, RecordsSight& sight) {
    if (!request->findSeenDevice(engineId))
        return;
    if (!request->hasRight(XCSecurityResourceKinds::KindRemoteEventLogger, engineId.data())) {
        sight.refused.push_back(eventFilter.isEmpty() ? engineId : eventFilter);
        return;
    }
    sight.granted = true;
    XmlDocument events;
    events.createRoot(L"events");
    bool listed = false;
    if (catalog.writeRemoteEventsInfo(engineId, groupFilter, eventFilter, events) &&
        events.getRoot() != nullptr)
        for (auto it = events.getRoot()->childrenBegin(); it != events.getRoot()->childrenEnd(); ++it) {
            XCWString id;
            (*it)->getChildText(id, L"id", L"");
            remote.addEvent(id);
            listed = true;
        }
    if (!listed)
        remote.addEvent(engineId);
}

} // namespace

int writeEventsRecords(XCProcessHttpRequest* request,
                       XCWebToolsResponseFormatterEventsRecordsAbstract* formatter) {
    if (!request->requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return formatter->endEventsGroup(1);
    XCDateTime begin, end;
    int result = 0;
    if (!request->readNeededPeriod(begin, end, result))
        return result;
    std::vector<XCWString> ids, groups;
    bool totalize = false;
    const XmlNode* root = request->getUriParams().getRoot();
    if (root != nullptr) {
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            const XCWString& text = (*it)->getText();
            if (name.equals(L"id"))
                ids.push_back(text);
            else if (name.equals(L"group"))
                groups.push_back(text);
            else if (name.equals(L"totalize"))
                totalize = text.equals(L"T");
        }
    }

    XCEventLoggerInfo local;
    XCRemoteEventLoggerInfo remote;
    RecordsSight sight;
    const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
    if (catalog != nullptr) {
        // Every event is checked against the event-records right of its
        // groups, also when it is picked by name or group.
        if (ids.empty() && groups.empty()) {
            for (const XCEventsCatalog::LocalEvent& event : catalog->localEvents())
                if (mayReadEvent(request, event, sight))
                    local.addEvent(event.id);
            for (const XCWString& engine : catalog->remoteEngineIds())
                addRemoteEvents(request, *catalog, engine, XCWString(), XCWString(), remote, sight);
        } else {
            const bool byId = !ids.empty();
            for (const XCWString& text : byId ? ids : groups) {
                XCWString head, tail;
                splitAtDot(text, head, tail, false);
                if (head.isEmpty()) {
                    if (byId) {
                        XCEventsCatalog::LocalEvent event;
                        if (catalog->findEventByName(text, event) && mayReadEvent(request, event, sight))
                            local.addEvent(event.id);
                    } else {
                        for (const XCEventsCatalog::LocalEvent& event : catalog->localEvents()) {
                            bool member = false;
                            for (const XCWString& group : event.groupNames)
                                member = member || group.equals(text.data());
                            if (member && mayReadEvent(request, event, sight))
                                local.addEvent(event.id);
                        }
                    }
                    continue;
                }
                XCWString engine;
                if (catalog->findRemoteEngine(head, engine))
                    addRemoteEvents(request, *catalog, engine, byId ? XCWString() : text,
                                    byId ? text : XCWString(), remote, sight);
            }
        }
    }

    // Events there were, and the user may read the records of none of
    // them: the right is refused in words (a period without records is
    // another answer).
    if (!sight.granted && !sight.refused.empty())
        return request->answerError(403,
                                    refusedRecordsWords(request, sight, !ids.empty() || !groups.empty()));

    XCEventLoggerData localData;
    localData.setInfo(local);
    localData.reload(begin, end, true);
    XCRemoteEventLoggerData remoteData;
    remoteData.setInfo(remote);
    remoteData.reload(begin, end, true);

    formatter->begin();
    formatter->beginEventsGroup();
    if (totalize) {
        formatter->writeLocalEventsElement(localData.summary());
        formatter->writeRemoteEventsElement(remoteData.summary());
    } else {
        formatter->writeLocalEventRecords(localData.records());
        formatter->writeRemoteEventRecords(remoteData.records());
    }
    formatter->writeUnreadHistories(remoteData.unreadHistories());
    return formatter->endEventsGroup(0);
}

int writeEventsRecordsXml(XCProcessHttpRequest* request) {
    XCWebToolsResponseFormatterEventsRecordsXml formatter(request);
    return writeEventsRecords(request, &formatter);
}

int writeEventsRecordsJson(XCProcessHttpRequest* request) {
    XCWebToolsResponseFormatterEventsRecordsJson formatter(request);
    return writeEventsRecords(request, &formatter);
}
