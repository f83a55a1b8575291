#include "engine/EngineEventsCatalog.h"

#include <memory>

#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/RemoteEventsSource.h"
#include "drivers/framework/XCDriver.h"
#include "events/EventRecordHistory.h"
#include "events/XCEventDriver.h"
#include "events/XCEventServer.h"
#include "events/XCEventsGroup.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "tables/XCHeldDrivers.h"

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
                                               const XCDateTime& end, XCHttpResponse& out) const {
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
    history->writeRecordXml(begin, end, out);
    return true;
}

std::vector<XCWString> EngineEventsCatalog::remoteEngineIds() const {
    std::vector<XCWString> out;
    XCCommSystem* comm = XCCommSystem::instance();
    if (comm == nullptr)
        return out;
    const XCHeldDrivers held(comm->holdParentDrivers());
    for (XCDriver* driver : held.drivers())
        if (driver->remoteEvents() != nullptr)
            out.push_back(driver->getId());
    return out;
}

bool EngineEventsCatalog::findRemoteEngine(const XCWString& key, XCWString& engineId) const {
    return withRemoteEngine(key, [&](XCDriver& engine, RemoteEventsSource&) {
        engineId = engine.getId();
        return true;
    });
}

bool EngineEventsCatalog::writeRemoteEventsInfo(const XCWString& engineId, const XCWString& groupFilter,
                                                const XCWString& eventFilter, XmlDocument& out) const {
    return withRemoteEngine(engineId, [&](XCDriver&, RemoteEventsSource& engine) {
        XmlNode* root = out.getRoot();
        if (root == nullptr)
            root = out.createRoot(L"events");
        return engine.writeEventsInfo(root, groupFilter, eventFilter);
    });
}

bool EngineEventsCatalog::addRemoteEventsGroups(const XCWString& engineId, XmlNode* groups) const {
    if (groups == nullptr)
        return false;
    return withRemoteEngine(engineId, [&](XCDriver&, RemoteEventsSource& engine) {
        engine.writeEventsGroups(groups);
        return true;
    });
}

XCWString EngineEventsCatalog::remoteEventName(const XCWString& reference) const {
    XCWString name;
    withReferencedEngine(reference, [&](XCDriver&, RemoteEventsSource& engine) {
        name = engine.getEventName(reference);
        return true;
    });
    return name;
}

XCWString EngineEventsCatalog::remoteEventsGroupName(const XCWString& reference) const {
    XCWString name;
    withReferencedEngine(reference, [&](XCDriver&, RemoteEventsSource& engine) {
        name = engine.getEventGroupName(reference);
        return true;
    });
    return name;
}

bool EngineEventsCatalog::withReferencedEngine(const XCWString& reference, const RemoteUse& use) const {
    // A local id of a remote event or group is "<driver id>.<remote id>":
    // the engine is the driver its head names.
    XCWString head, tail;
    splitAtDot(reference, head, tail, false);
    return !head.isEmpty() && withRemoteEngine(head, use);
}

bool EngineEventsCatalog::withRemoteEngine(const XCWString& key, const RemoteUse& use) const {
    if (key.isEmpty())
        return false;
    XCDriver* driver = findDriver(key);
    if (driver == nullptr)
        return false;
    RemoteEventsSource* events = driver->remoteEvents();
    const bool done = events != nullptr && use(*driver, *events);
    releaseDriver(driver);
    return done;
}

bool EngineEventsCatalog::writeRemoteEventRecordsXml(const XCWString& engineId, const XCWString& eventName,
                                                     const XCDateTime& begin, const XCDateTime& end,
                                                     XCString& out) const {
    return withRemoteEngine(engineId, [&](XCDriver&, RemoteEventsSource& engine) {
        return engine.writeRemoteEventRecords(begin, end, eventName, out);
    });
}
