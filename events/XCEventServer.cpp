/*
 * Builds the event system from its configuration files, runs its check workers and notifier, and
 * answers HTTP requests about the events. Requests take one permit of a semaphore, while load and
 * stop gather all of them, so neither frees events under a request that holds one. The groups
 * mutex guards the event system and the worker list. A restart runs stop, load, start: stop keeps
 * each event's state, load hands it to the rebuilt event, and start gives back the permits and
 * divides the events among workers.
 */
#include "events/XCEventServer.h"

#include <cstdio>
#include <cwchar>

#include "datafiles/recordsets/EventRecordSource.h"
#include "datafiles/recordsets/XCEventLoggerData.h"
#include "datafiles/recordsets/XCEventLoggerInfo.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "events/EventRecordHistory.h"
#include "events/XCEventAccess.h"
#include "events/XCEventDriver.h"
#include "events/XCEventList.h"
#include "events/XCEventServerGroup.h"
#include "events/XCEventSystem.h"
#include "events/XCEventsGroup.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/sys/CSemaphore.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"

namespace {

// How long stop waits for each permit before it tries again.
const uint32_t kStopPermitWaitMs = 10;

// Loads the document of the configuration folder, or gives it the root when
// the file is absent, and makes sure the sections exist. A file that is
// present but cannot be read or parsed leaves the document in force as it
// is (it would otherwise stand for no event at all, and a save would write
// the empty document over the technician's file); false then, with why.
bool loadConfigDocument(XmlDocument& document, const XCWString& path, const wchar_t* rootName,
                        std::initializer_list<const wchar_t*> sections, XCString& refusal) {
    // This test comes before any change to the document, because the branch below clears it. Past
    // this point a failed load is taken as a missing or empty file.
    refusal = unusableFileReason(path);
    if (!refusal.isEmpty())
        return false;
    if (!document.load(path.data()) || !document.hasRoot()) {
        document.clear();
        // The fresh document gets the path as well as the root, so that it stays tied to its file.
        document.setPath(path.data());
        document.createRoot(rootName);
    }
    XmlNode* root = document.getRoot();
    for (const wchar_t* section : sections) {
        if (root->findNode(section) == nullptr)
            root->addChild(section);
    }
    return true;
}

XCString escapedGuid(const XCGuid& id) {
    char text[40];
    id.toText(text);
    XCString out;
    escapeXmlUtf8(out, XCString(text));
    return out;
}

} // namespace

// Finds events for the record sets; the reader it hands out outlives a
// reload of the application.
class XCEventServer::RecordDirectory : public EventRecordDirectory {
public:
    // Keeps a plain reference to the server, so the server's destructor has to uninstall the
    // directory before its members go.
    explicit RecordDirectory(XCEventServer& server) : m_server(server) {}
    std::shared_ptr<EventRecordSource> findEventById(const XCGuid& id) override {
        // Takes the groups mutex but no permit, so a lookup is not turned away while stop holds
        // the permits. The mutex is not recursive: code that already holds it must not reach this
        // lookup.
        std::lock_guard<std::mutex> hold(m_server.m_groupsMutex);
        XCEventDriver* event = m_server.m_system->findEventById(id);
        if (event == nullptr)
            return nullptr;
        return event->history();
    }

private:
    XCEventServer& m_server;
};

// One request's hold on the event system, given back at the end of the scope. The wait is limited,
// so a caller must test held() before it touches an event. A permit that was not obtained is not
// given back, as that would raise the semaphore above the number really free.
class XCEventServer::Permit {
public:
    explicit Permit(CSemaphore& gate) : m_gate(gate), m_held(gate.lock(kPermitWaitMs) == 1) {}
    ~Permit() {
        if (m_held)
            m_gate.unlock();
    }
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    bool held() const { return m_held; }

private:
    CSemaphore& m_gate;
    bool m_held;
};

XCEventServer::XCEventServer()
    : XCInstancePointer(this), m_accessSemaphore(new CSemaphore(kPermits, kPermits)),
      m_eventsDocument(new XmlDocument()), m_timeTablesDocument(new XmlDocument()),
      m_parkingDocument(new XmlDocument()), m_system(new XCEventSystem()), m_eventList(new XCEventList()) {
    // Comes last, when the event system that the directory searches has been created.
    installEventRecordDirectory(std::make_shared<RecordDirectory>(*this));
}

// The order matters: the record directory refers to this object and is withdrawn first, the
// notifier and workers use the events and are stopped next, and the queued changes point at
// events, so they are dropped before the events are freed.
XCEventServer::~XCEventServer() {
    installEventRecordDirectory(nullptr);
    withdrawInstance();
    stopNotifier();
    deleteWorkers();
    m_eventList->dropLocalChanges(0);
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    m_system->clear();
}

// Rebuilds the event system even when a file was refused, from the documents then in force. False
// therefore means that at least one file was not taken, not that there are no events.
bool XCEventServer::load() {
    const DriverSettings* settings = DriverSettings::getInstance();
    const XCWString folder = settings != nullptr ? settings->getCfgPath() : XCWString();
    const bool parking = settings != nullptr && settings->isParkingProduct() != 0;
    XCWString path = folder;
    path += L"default";
    // No request reads the event system while it is rebuilt: the permits
    // not already held by a stop are taken for the load.
    int taken = 0;
    {
        std::lock_guard<std::mutex> gate(m_gateMutex);
        // After a stop, m_heldPermits already equals kPermits and nothing is taken here. On a
        // running server it is 0, so the loop waits until every request has returned its permit.
        while (m_heldPermits + taken < kPermits) {
            if (m_accessSemaphore->lock(kStopPermitWaitMs) == 1)
                ++taken;
        }
    }
    // Returns just the permits taken above, on each way out of load; those kept by a stop stay
    // held until start. Being declared before the mutex guard, it is destroyed after it, so
    // requests are let in once the groups mutex is free.
    struct GiveBack {
        CSemaphore& gate;
        int count;
        ~GiveBack() { gate.unlockCount(count); }
    } giveBack{*m_accessSemaphore, taken};
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    // Each file is read alone: one that does not read keeps its document
    // in force (the events, the time tables as the last load took them).
    XCString refused;
    const auto read = [&refused](XmlDocument& document, const XCWString& file, const wchar_t* rootName,
                                 std::initializer_list<const wchar_t*> sections) {
        XCString refusal;
        // The load stands first in the condition so that it runs for each file, even after an
        // earlier refusal. The first refusal is the one that gets logged.
        if (!loadConfigDocument(document, file, rootName, sections, refusal) && refused.isEmpty())
            refused = refusal;
    };
    read(*m_eventsDocument, concat(path, L".xeve"), L"main", {L"eventsGroups", L"events"});
    if (parking)
        read(*m_parkingDocument, concat(path, L".xpark"), L"zelpark", {L"events"});
    read(*m_timeTablesDocument, concat(path, L".xtmt"), L"main", {L"days", L"weeks", L"calendars"});
    if (!refused.isEmpty())
        logMessage(LogErr, L"Events not loaded, the events in force are kept: %s", refused.data());
    // The events of the servers this one listens to, as last known: kept on
    // the card beside the configuration, so that a restart lists them before
    // those servers answer again.
    if (!folder.isEmpty())
        m_eventList->keepIn(concat(folder, L"remote.xevl"));
    m_eventList->dropLocalChanges(0);
    m_system->clear();
    m_system->loadTimeTables(*m_timeTablesDocument);
    m_system->loadGroupsAndEvents(*m_eventsDocument);
    m_system->addParkingGroup(parking ? m_parkingDocument.get() : nullptr, parking);
    m_system->sortByName();
    // Needs the finished event list, since it matches the kept states to events by id.
    adoptCarriedEvents();
    return refused.isEmpty();
}

// Saves each event's state in m_carried for the next load. The caller holds the groups mutex and
// calls this before the events are cleared. A state already kept under the same id is replaced, so
// an id appears once. A second stop without a load between finds no events and leaves the first
// stop's states untouched.
void XCEventServer::carryEvents() {
    for (XCEventDriver* event : m_system->events()) {
        XCEventDriver::Carried carried = event->carryState();
        bool replaced = false;
        for (XCEventDriver::Carried& kept : m_carried) {
            if (kept.id == carried.id) {
                kept = carried;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            m_carried.push_back(carried);
    }
}

// Settles each kept state once, the swap having emptied m_carried. With A and B kept, and A
// (unchanged) and C loaded, A takes its state back, C resumes from its records, and B is ended
// because no loaded event has its id.
void XCEventServer::adoptCarriedEvents() {
    std::vector<XCEventDriver::Carried> carried;
    carried.swap(m_carried);
    for (XCEventDriver* event : m_system->events()) {
        auto it = carried.begin();
        while (it != carried.end() && !(it->id == event->id()))
            ++it;
        if (it != carried.end()) {
            // A state fits only the definition it was made under. When the definition has changed,
            // the old state is ended and the event goes on to resume from its records, like one
            // that had no kept state.
            const bool same = it->definition == event->definition();
            if (same)
                event->adoptState(it->state);
            else
                XCEventDriver::endCarried(*it);
            carried.erase(it);
            if (same)
                continue;
        }
        event->resumeFromRecords();
    }
    // Matched entries were erased above, so what remains belongs to events that the new
    // configuration no longer has.
    for (const XCEventDriver::Carried& gone : carried)
        XCEventDriver::endCarried(gone);
}

// Expects the events to be loaded already. Giving back the permits kept by stop lets requests in
// again; without a stop before it, the count is 0 and nothing is given back.
bool XCEventServer::start() {
    {
        std::lock_guard<std::mutex> gate(m_gateMutex);
        m_accessSemaphore->unlockCount(m_heldPermits);
        m_heldPermits = 0;
    }
    // A second start without a stop replaces the running workers.
    deleteWorkers();
    std::vector<XCEventServerGroup*> workers;
    int events = 0;
    {
        std::lock_guard<std::mutex> hold(m_groupsMutex);
        const std::vector<XCEventsGroup*>& groups = m_system->groups();
        // One worker more than there are groups: with 3 groups there are 4 workers, and index 3
        // takes the events that have no group or whose group name is not found.
        for (size_t i = 0; i <= groups.size(); ++i)
            workers.push_back(new XCEventServerGroup());
        for (XCEventDriver* event : m_system->events()) {
            event->setEventList(m_eventList.get());
            size_t index = groups.size();
            if (event->groupCount() > 0) {
                // The event's first group alone decides its worker, so an event in several groups
                // is checked by one thread, not several.
                const XCWString& name = (*event->groupsBegin())->name;
                // The first group of a name takes the events of every group
                // of that name.
                for (size_t i = 0; i < groups.size(); ++i) {
                    if (groups[i]->name == name) {
                        index = i;
                        break;
                    }
                }
            }
            workers[index]->addEvent(event);
        }
        events = static_cast<int>(m_system->events().size());
        // From here deleteWorkers can find and free the workers, which the failure path below
        // relies on.
        m_workers = workers;
    }
    for (XCEventServerGroup* worker : workers) {
        // A worker without events gets no thread, but it stays in m_workers and is deleted with
        // the others.
        if (worker->events().empty())
            continue;
        if (!worker->start()) {
            logMessage(LogErr, L"An events group's check worker could not be started");
            deleteWorkers();
            return false;
        }
    }
    m_started = true;
    publishEventCount(events);
    // A notifier that does not start is logged and the start still succeeds, as the workers are
    // already checking events. A worker that fails to start, by contrast, undoes them all.
    if (!startNotifier())
        logMessage(LogErr, L"The events notifier could not be started");
    return true;
}

void XCEventServer::publishEventCount(int count) {
    // The number goes to the system variables through their own setter:
    // NEVE is not forceable by clients.
    XCDriver* driver = findDriver(L"R$SYS");
    auto* system = dynamic_cast<XCDriverVirtualSystemVariables*>(driver);
    if (system != nullptr && !system->setEventCount(count))
        logMessage(LogErr, L"The number of events could not be published!");
    // Tests the driver and not the cast result: a driver that was found has to be released even
    // when it is of another type.
    if (driver != nullptr)
        releaseDriver(driver);
}

// The list is emptied under the mutex, so that no other method can reach a worker about to be
// deleted. Stopping happens outside it, because joining a thread while holding a mutex that the
// thread may want could block for good.
void XCEventServer::deleteWorkers() {
    std::vector<XCEventServerGroup*> workers;
    {
        std::lock_guard<std::mutex> hold(m_groupsMutex);
        workers.swap(m_workers);
    }
    // Each stop joins its worker's thread: the event system may go after.
    for (XCEventServerGroup* worker : workers) {
        worker->stop();
        delete worker;
    }
}

// Waits without an overall limit until every request has returned its permit, then keeps them all,
// so requests are refused until start. Calling it again takes no further permits. The threads are
// stopped before the states are kept, so no worker changes an event after its state was saved.
void XCEventServer::stop() {
    {
        std::lock_guard<std::mutex> gate(m_gateMutex);
        while (m_heldPermits < kPermits) {
            if (m_accessSemaphore->lock(kStopPermitWaitMs) == 1)
                ++m_heldPermits;
        }
    }
    m_started = false;
    stopNotifier();
    deleteWorkers();
    // The queued changes point at the events about to be freed.
    m_eventList->dropLocalChanges(0);
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    carryEvents();
    m_system->clear();
}

void XCEventServer::clearEvents() {
    // No worker may go on checking events that are being freed.
    m_started = false;
    stopNotifier();
    deleteWorkers();
    m_eventList->dropLocalChanges(0);
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    carryEvents();
    m_system->clear();
}

// False means that visit was not called. It runs with the groups mutex held, so it must not call
// methods that lock it, such as eventCount, and must not keep the event pointers after it returns.
bool XCEventServer::withEvents(const std::function<void(const std::vector<XCEventDriver*>&)>& visit) {
    Permit permit(*m_accessSemaphore);
    if (!permit.held())
        return false;
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    visit(m_system->events());
    return true;
}

// Needs no permit, so it also answers after a stop, when the cleared event system gives 0.
int XCEventServer::eventCount() {
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    return static_cast<int>(m_system->events().size());
}

// The outputs are emptied first, so nothing from an earlier call survives a failure. An event
// without a history also gives false, but its group ids are filled in by then. The history is
// shared, so the caller can go on reading it after the event is gone.
bool XCEventServer::findEventRecords(const XCWString& name, std::shared_ptr<EventRecordHistory>& history,
                                     std::vector<XCWString>& groupIds) {
    history.reset();
    groupIds.clear();
    Permit permit(*m_accessSemaphore);
    if (!permit.held())
        return false;
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    const XCEventDriver* event = m_system->findEventByName(name);
    if (event == nullptr)
        return false;
    history = event->history();
    for (auto it = event->groupsBegin(); it != event->groupsEnd(); ++it)
        groupIds.push_back((*it)->idText);
    return history != nullptr;
}

void XCEventServer::setAccess(std::shared_ptr<const XCEventAccess> access) {
    // The list gets its copy first, because the pointer is moved from below.
    m_eventList->setAccess(access);
    std::lock_guard<std::mutex> hold(m_accessMutex);
    m_access = std::move(access);
}

std::shared_ptr<const XCEventAccess> XCEventServer::currentAccess() const {
    std::lock_guard<std::mutex> hold(m_accessMutex);
    return m_access;
}

// Grants when one of the event's groups does, trying them in order; group receives the first that
// does and is left alone on a refusal. An event in no group is granted to nobody.
bool XCEventServer::grants(int kind, const XCEventDriver& event, const XCHttpRequestHeader& head,
                           XCWString* group) const {
    std::shared_ptr<const XCEventAccess> access;
    {
        std::lock_guard<std::mutex> hold(m_accessMutex);
        // The copy keeps the access object alive if another is installed meanwhile, and lets the
        // checks run without the mutex.
        access = m_access;
    }
    if (!access)
        return false;
    for (auto it = event.groupsBegin(); it != event.groupsEnd(); ++it) {
        if (access->grants(kind, (*it)->idText, head)) {
            if (group != nullptr)
                *group = (*it)->idText;
            return true;
        }
    }
    return false;
}

XCDateTime XCEventServer::lastEventDate() {
    XCDateTime latest;
    Permit permit(*m_accessSemaphore);
    if (!permit.held())
        return latest;
    std::lock_guard<std::mutex> hold(m_groupsMutex);
    for (XCEventServerGroup* worker : m_workers) {
        XCDateTime date;
        // Workers without a valid date are skipped, so they cannot hide another's. With 10:00, no
        // date and 12:00, the result is 12:00; when no worker has a date, it stays as it was
        // constructed.
        if (!worker->lastDates(date) || !date.isValidCalendarTime())
            continue;
        if (!latest.isValidCalendarTime() || latest < date)
            latest = date;
    }
    return latest;
}

// Walks the events under the permit alone, without the groups mutex, since load and stop must
// collect this permit before they free events. The 0 returned without a permit looks the same as
// no active events.
int XCEventServer::countActiveEvents(const XCHttpRequestHeader& head) {
    Permit permit(*m_accessSemaphore);
    if (!permit.held())
        return 0;
    int count = 0;
    for (XCEventDriver* event : m_system->events()) {
        if (event->isActive() && grants(XCEventAccess::KindActive, *event, head, nullptr))
            ++count;
    }
    // The events of the servers this one mirrors, as their lists hold them.
    return count + m_eventList->countRemoteActive(head);
}

int XCEventServer::countNotifiedEvents(const XCHttpRequestHeader& head) {
    Permit permit(*m_accessSemaphore);
    if (!permit.held())
        return 0;
    int count = 0;
    for (XCEventDriver* event : m_system->events()) {
        if (event->isNotified() && grants(XCEventAccess::KindNotified, *event, head, nullptr))
            ++count;
    }
    return count + m_eventList->countRemoteNotified(head);
}

bool XCEventServer::writeAnswerHeader(const XCHttpRequestHeader& head, XCHttpResponse& response,
                                      bool noCache) {
    // The body is written piece by piece and its length is not known beforehand, so it goes out
    // either deflated or chunked.
    int flags = head.acceptsDeflate() ? XCHttpResponse::FlagDeflate : XCHttpResponse::FlagChunked;
    if (noCache)
        flags |= XCHttpResponse::FlagNoCache;
    if (!response.writeHeader(200, flags))
        return false;
    return response.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
}

int XCEventServer::writeActiveEvents(const XCHttpRequestHeader& head, XCHttpResponse& response) {
    Permit permit(*m_accessSemaphore);
    // A request without a permit is answered 503 rather than with an empty list, which would read
    // as no active events.
    if (!permit.held()) {
        response.writeHeader(503, 0);
        return response.finish();
    }
    writeAnswerHeader(head, response, true);
    response.writeText("<activedEvents>");
    for (XCEventDriver* event : m_system->events()) {
        if (event->isActive() && grants(XCEventAccess::KindActive, *event, head, nullptr))
            event->writeActiveXml(response);
    }
    // Then the active events of the servers this one mirrors, each under
    // its building's id ("<driver id>.<event>") and name.
    m_eventList->writeRemoteActive(head, response);
    response.writeText("</activedEvents>");
    return response.finish();
}

int XCEventServer::writeNotifiedEvents(const XCHttpRequestHeader& head, XCHttpResponse& response) {
    Permit permit(*m_accessSemaphore);
    if (!permit.held()) {
        response.writeHeader(503, 0);
        return response.finish();
    }
    std::shared_ptr<const XCEventAccess> access;
    {
        std::lock_guard<std::mutex> hold(m_accessMutex);
        access = m_access;
    }
    writeAnswerHeader(head, response, true);
    response.writeText("<notifiedEvents>");
    for (XCEventDriver* event : m_system->events()) {
        XCWString group;
        if (!event->isNotified() || !grants(XCEventAccess::KindNotified, *event, head, &group))
            continue;
        // Acknowledging is checked on the group that granted the view. If group A grants the view
        // and group B alone grants acknowledging, the event is written as not acknowledgeable when
        // A comes first.
        const bool canAcknowledge = access && access->grants(XCEventAccess::KindAcknowledge, group, head);
        event->writeNotifiedXml(response, canAcknowledge);
    }
    m_eventList->writeRemoteNotified(head, response);
    response.writeText("</notifiedEvents>");
    return response.finish();
}

int XCEventServer::writeEventsActions(const XCHttpRequestHeader& head, XCHttpResponse& response) {
    Permit permit(*m_accessSemaphore);
    if (!permit.held()) {
        response.writeHeader(503, 0);
        return response.finish();
    }
    writeAnswerHeader(head, response, true);
    response.writeText("<eventsActions>");
    for (XCEventDriver* event : m_system->events()) {
        // The event's own two tests come first, so the access check is made just for events that
        // have something to write.
        if (event->hasClientActions() && event->hasInstances() &&
            grants(XCEventAccess::KindClientActions, *event, head, nullptr))
            event->writeInstanceActions(response);
    }
    response.writeText("</eventsActions>");
    return response.finish();
}

int XCEventServer::writeLoggerEvents(const XCHttpRequestHeader& head, XCHttpResponse& response,
                                     const XCDateTime& begin, const XCDateTime& end) {
    Permit permit(*m_accessSemaphore);
    if (!permit.held()) {
        response.writeHeader(503, 0);
        return response.finish();
    }
    XCEventLoggerInfo info;
    // The ids of the loaded events select the records, so the permit has to last until this list
    // is complete.
    for (XCEventDriver* event : m_system->events())
        info.addEvent(event->id());
    XCEventLoggerData data;
    data.setInfo(info);
    data.reload(begin, end, false);
    writeAnswerHeader(head, response, false);
    response.writeText("<loggerEvents>");
    for (const auto& entry : data.records()) {
        // The cast is unchecked: it relies on the logger data holding records of this type.
        const EventLoggerDataRecord& row = static_cast<const EventLoggerDataRecord&>(*entry);
        XCString out("<record><id>");
        out += escapedGuid(row.instanceId);
        out += "</id><eventId>";
        out += escapedGuid(row.eventId);
        out += "</eventId>";
        if (!row.annotation.isEmpty()) {
            out += "<annotation>";
            out += eventRecordAnnotationXml(row.annotation, 1);
            out += "</annotation>";
        }
        const XCDateTime& date = row.activationDate;
        char text[96];
        // Day, month, year, then the time, with no separators: 5 March 2024 at 14:07:09 becomes
        // 05032024140709.
        std::snprintf(text, sizeof text, "<dateTime>%02d%02d%04d%02d%02d%02d</dateTime>", date.getDay(),
                      date.getMonth(), date.getYear(), date.getHour(), date.getMinute(), date.getSecond());
        out += text;
        // -1 stands for no value, and the element is then left out. A delay of 0 is a real value
        // and is written; the duration below follows the same rule.
        if (row.ackSeconds != -1) {
            std::snprintf(text, sizeof text, "<ackDelay>%d</ackDelay>", static_cast<int>(row.ackSeconds));
            out += text;
        }
        if (row.durationSeconds != -1) {
            std::snprintf(text, sizeof text, "<disabledDelay>%d</disabledDelay>",
                          static_cast<int>(row.durationSeconds));
            out += text;
        }
        out += "</record>";
        // Sent record by record, so a long period is not first gathered into one large text.
        response.writeString(out);
    }
    response.writeText("</loggerEvents>");
    return response.finish();
}
