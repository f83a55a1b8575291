#include "engine/EngineEventsCatalog.h"

#include <memory>

#include "events/EventRecordHistory.h"
#include "events/XCEventDriver.h"
#include "events/XCEventServer.h"
#include "events/XCEventsGroup.h"
#include "foundation/time/XCDateTime.h"

namespace {

XCEventsCatalog::LocalEvent describe(const XCEventDriver& event) {
    XCEventsCatalog::LocalEvent out;
    out.id = event.id();
    out.name = event.name();
    for (auto it = event.groupsBegin(); it != event.groupsEnd(); ++it) {
        char text[40];
        (*it)->id.toText(text);
        out.groupIds.push_back(XCWString(text));
        out.groupNames.push_back((*it)->name);
    }
    return out;
}

} // namespace

EngineEventsCatalog::EngineEventsCatalog(XCEventServer& server) : m_server(server) {}

EngineEventsCatalog::~EngineEventsCatalog() {
    withdrawInstance();
}

std::vector<XCEventsCatalog::LocalEvent> EngineEventsCatalog::localEvents() const {
    std::vector<LocalEvent> out;
    m_server.withEvents([&](const std::vector<XCEventDriver*>& events) {
        for (const XCEventDriver* event : events)
            out.push_back(describe(*event));
    });
    return out;
}

bool EngineEventsCatalog::findEventByName(const XCWString& name, LocalEvent& out) const {
    bool found = false;
    m_server.withEvents([&](const std::vector<XCEventDriver*>& events) {
        for (const XCEventDriver* event : events) {
            if (event->name().equals(name.data())) {
                out = describe(*event);
                found = true;
                return;
            }
        }
    });
    return found;
}

bool EngineEventsCatalog::findEventById(const XCGuid& id, LocalEvent& out) const {
    bool found = false;
    m_server.withEvents([&](const std::vector<XCEventDriver*>& events) {
        for (const XCEventDriver* event : events) {
            if (event->id() == id) {
                out = describe(*event);
                found = true;
                return;
            }
        }
    });
    return found;
}

bool EngineEventsCatalog::writeEventRecordsXml(const XCWString& name, const XCDateTime& begin,
                                               const XCDateTime& end, XCString& out) const {
    // The reader outlives a reload, so the files are read outside the
    // permit.
    std::shared_ptr<EventRecordHistory> history;
    m_server.withEvents([&](const std::vector<XCEventDriver*>& events) {
        for (const XCEventDriver* event : events) {
            if (event->name().equals(name.data())) {
                history = event->history();
                return;
            }
        }
    });
    if (!history)
        return false;
    history->appendRecordXml(begin, end, out);
    return true;
}

std::vector<XCWString> EngineEventsCatalog::remoteEngineIds() const {
    return std::vector<XCWString>();
}

bool EngineEventsCatalog::findRemoteEngine(const XCWString&, XCWString&) const {
    return false;
}

bool EngineEventsCatalog::writeRemoteEventsInfo(const XCWString&, const XCWString&, const XCWString&,
                                                XmlDocument&) const {
    return false;
}

bool EngineEventsCatalog::addRemoteEventsGroups(const XCWString&, XmlNode*) const {
    return false;
}

XCWString EngineEventsCatalog::remoteEventName(const XCWString&) const {
    return XCWString();
}

bool EngineEventsCatalog::writeRemoteEventRecordsXml(const XCWString&, const XCWString&, const XCDateTime&,
                                                     const XCDateTime&, XCString&) const {
    return false;
}
