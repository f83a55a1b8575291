#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/time/XCDateTime.h"

class CSemaphore;
class XCEventAccess;
class XCEventDriver;
class XCEventServerGroup;
class XCEventSystem;
class XCHttpRequestHeader;
class XCHttpResponse;
class XmlDocument;

// The event engine's server: it loads the events configuration
// ("default.xeve", "default.xtmt" and, in the parking variant,
// "default.xpark" of the configuration folder) into the event system,
// starts one check worker per events group (plus one for events without a
// group), publishes the number of events as R$SYS.NEVE, and answers the
// event requests of the HTTP services: the active and notified events, the
// client actions and the records of a period.
//
// The reader gate: every request operation holds one of 32 permits for its
// whole length, waiting at most 100 ms for it (the answers are then 503);
// stop takes all 32 and keeps them until the next start, so no request
// reads the event system while it is stopped, cleared and loaded again.
// The counts pass the same gate (0 without a permit).
class XCEventServer : public XCInstancePointer<XCEventServer> {
public:
    static const int kPermits = 32;
    static const uint32_t kPermitWaitMs = 100;

    XCEventServer();
    virtual ~XCEventServer();
    XCEventServer(const XCEventServer&) = delete;
    XCEventServer& operator=(const XCEventServer&) = delete;

    static XCEventServer* instance() { return getInstance(); }

    // Loads the configuration documents and builds the event system
    // (events and groups sorted by name). Missing files give empty
    // documents; nothing is written back. True.
    bool load();
    // Gives the permits back, starts the workers and publishes the number
    // of events; false when a worker could not be started.
    bool start();
    // Takes every permit, stops the workers and clears the event system.
    void stop();
    // Stops the workers and empties the event system.
    void clearEvents();

    // The latest activation, deactivation or acknowledgement date of the
    // events with client actions; invalid when none or without a permit.
    XCDateTime lastEventDate();
    // The active (waiting for acknowledgement) events the request may see.
    int countActiveEvents(const XCHttpRequestHeader& head);
    int countNotifiedEvents(const XCHttpRequestHeader& head);

    // The answers; each returns the response's finish result.
    int writeActiveEvents(const XCHttpRequestHeader& head, XCHttpResponse& response);
    int writeNotifiedEvents(const XCHttpRequestHeader& head, XCHttpResponse& response);
    int writeEventsActions(const XCHttpRequestHeader& head, XCHttpResponse& response);
    // The records of [begin, end) (UTC) of every event.
    int writeLoggerEvents(const XCHttpRequestHeader& head, XCHttpResponse& response, const XCDateTime& begin,
                          const XCDateTime& end);

    // The access check of the answers and counts (null: nothing granted).
    void setAccess(std::shared_ptr<const XCEventAccess> access);

    // Runs the function over the loaded events (in the event system's
    // order) under a reader permit; false, without running it, when no
    // permit came within the wait.
    bool withEvents(const std::function<void(const std::vector<XCEventDriver*>&)>& visit);

    XCEventSystem& eventSystem() { return *m_system; }
    // The number of loaded events.
    int eventCount();
    bool isStarted() const { return m_started.load(); }
    // The workers of the last start, one per events group and the default
    // one last (empty while stopped).
    const std::vector<XCEventServerGroup*>& workers() const { return m_workers; }

private:
    class RecordDirectory;
    // A permit of the reader gate, given back when it goes.
    class Permit;

    bool grants(int kind, const XCEventDriver& event, const XCHttpRequestHeader& head,
                XCWString* group) const;
    bool writeAnswerHeader(const XCHttpRequestHeader& head, XCHttpResponse& response, bool noCache);
    void deleteWorkers();
    void publishEventCount(int count);

    std::unique_ptr<CSemaphore> m_accessSemaphore;
    // The permits stop holds (guarded by m_gateMutex).
    int m_heldPermits = 0;
    std::mutex m_gateMutex;
    std::unique_ptr<XmlDocument> m_eventsDocument;
    std::unique_ptr<XmlDocument> m_timeTablesDocument;
    std::unique_ptr<XmlDocument> m_parkingDocument;
    // Guards the event system while it is cleared or loaded, and the
    // workers while they are assigned.
    std::mutex m_groupsMutex;
    std::unique_ptr<XCEventSystem> m_system;
    std::vector<XCEventServerGroup*> m_workers;
    std::atomic<bool> m_started{false};
    mutable std::mutex m_accessMutex;
    std::shared_ptr<const XCEventAccess> m_access;
};
