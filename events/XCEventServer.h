#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "events/XCEventDriver.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class CSemaphore;
class EventRecordHistory;
class XCEventAccess;
class XCEventDriver;
class XCEventList;
class XCEventListener;
class XCHttpClient;
class XmlDocument;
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
    // documents; nothing is written back. A file that is present but
    // cannot be read or parsed keeps its document in force (named in one
    // line) and gives false; the system is built from the documents in
    // force all the same.
    //
    // An event's occurrence outlives a reload and a restart: an event whose
    // definition (XCEventDriver::definition) is the same as at the last
    // stop takes over its state (occurrence, acknowledgement, timers)
    // without running an action; the occurrence of an event changed or
    // removed ends with an OFF record dated now, without an action; an
    // event with nothing carried (at a start, or new) takes up its last
    // recorded occurrence when that is not complete.
    bool load();
    // Gives the permits back, starts the workers and publishes the number
    // of events; false when a worker could not be started.
    bool start();
    // Takes every permit, stops the workers and clears the event system,
    // keeping each event's state for the next load.
    void stop();
    // Stops the workers and empties the event system (the states are kept
    // as by stop).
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

    // The record history of the event of that name and the id texts of its
    // groups, for readers of one event's records; the history stays valid
    // across a reload. False when no event has the name or no permit came
    // within kPermitWaitMs.
    bool findEventRecords(const XCWString& name, std::shared_ptr<EventRecordHistory>& history,
                          std::vector<XCWString>& groupIds);

    // The access check of the answers and counts (null: nothing granted).
    void setAccess(std::shared_ptr<const XCEventAccess> access);

    // Runs the function over the loaded events (in the event system's
    // order) under a reader permit; false, without running it, when no
    // permit came within the wait.
    bool withEvents(const std::function<void(const std::vector<XCEventDriver*>&)>& visit);

    // ---- event traffic between servers ----
    //
    // The operations the PUT services "acknowledge.xml", "producer.xml" and
    // "listener.xml" call. peerAddress is the dotted address of the
    // connection the request came on.

    // Acknowledges the local instances and remote events named by the
    // "eventsAck" document; false (the services answer 400) when the body
    // does not parse, has another root, or no permit came.
    // A remote event's acknowledgement its server did not take leaves its
    // outcome in remoteStatus (the driver's kForward code or the status its
    // server answered; kForwardHere while every one was taken) and that
    // server's words in remoteWords; the events after it in the document
    // are still acknowledged.
    // An id of a waiting event the request's user may not acknowledge
    // names the event in refused, with the right the user lacks
    // ("EventAcknowledge" of the event's groups, "RemoteEventAcknowledge"
    // of the building's device); the others are still acknowledged. Ids
    // that name no waiting event are passed over.
    struct RefusedAcknowledgement {
        XCWString event;
        const char* right;
    };
    bool acknowledge(const XCHttpRequestHeader& head, const XCString& body);
    bool acknowledge(const XCHttpRequestHeader& head, const XCString& body, int& remoteStatus,
                     XCString& remoteWords, std::vector<RefusedAcknowledgement>* refused = nullptr);
    // The same for a body the request has parsed into document already
    // (the service's own parse, within its bounds): the body's n bytes are
    // only digested, never parsed again. So for the two below.
    bool acknowledge(const XCHttpRequestHeader& head, const char* body, size_t n, const XmlDocument& document,
                     int& remoteStatus, XCString& remoteWords, std::vector<RefusedAcknowledgement>* refused);
    // Takes in a producer document of a server this one listens to: 204;
    // 400 for a body that does not parse, or an event (or full list) of
    // another producer than the one whose proof came; 401 when the request
    // carries a proof (X-Events-Credential) that no driver in session takes
    // (another key, a count already taken, a changed body), or when it
    // carries none and names a mirrored server's driver: a delivery of a
    // server this one mirrors is taken on its proof alone, whatever login
    // comes with it. A document without a proof (its login checked by the
    // service) is taken for the rest.
    int acceptProducer(const XCHttpRequestHeader& head, const XCString& body);
    int acceptProducer(const XCHttpRequestHeader& head, const char* body, size_t n,
                       const XmlDocument& document);
    // Whether the request's head holds the proof of a delivery of a server
    // this one mirrors, for a driver in session (EventsDeliveryProof): such a
    // delivery needs no login. Nothing is taken before the body is checked.
    static bool admitsProducerProof(const XCHttpRequestHeader& head);
    // Adds or updates a listener ("listener" document); the HTTP status.
    // A listener may name only the peer's own address or one of the allowed
    // addresses of the settings.
    // A registration the full table has no place for is refused with 400
    // and, in refusal, the words of what is full and whose share.
    int registerListener(const XCHttpRequestHeader& head, const XCString& body, bool userListener,
                         const XCString& peerAddress, XCString* refusal = nullptr);
    int registerListener(const XCHttpRequestHeader& head, const char* body, size_t n,
                         const XmlDocument& document, bool userListener, const XCString& peerAddress,
                         XCString* refusal);
    // A component before the last "." of the text is a registered listener
    // id.
    bool isListenerPath(const XCWString& text);
    int registeredListenerCount();
    XCEventList& eventList() { return *m_eventList; }

    // The notifier thread: starts with start, stops with stop (and the
    // destructor). State 1 starting, 2 running, 3 stop requested, 4 stopped.
    bool startNotifier();
    void stopNotifier();
    int notifierState() const { return m_notifierState.load(); }

    XCEventSystem& eventSystem() { return *m_system; }
    // The number of loaded events.
    int eventCount();
    bool isStarted() const { return m_started.load(); }
    // The workers of the last start, one per events group and the default
    // one last (empty while stopped).
    const std::vector<XCEventServerGroup*>& workers() const { return m_workers; }

private:
    // acceptProducer of the body, parsed (null: the body, a text ended by
    // a zero byte, is parsed here once its proof holds).
    int acceptProducerOf(const XCHttpRequestHeader& head, const char* body, size_t n,
                         const XmlDocument* parsed);
    class RecordDirectory;
    // A permit of the reader gate, given back when it goes.
    class Permit;

    bool grants(int kind, const XCEventDriver& event, const XCHttpRequestHeader& head,
                XCWString* group) const;
    bool writeAnswerHeader(const XCHttpRequestHeader& head, XCHttpResponse& response, bool noCache);
    void deleteWorkers();
    // Takes the state of every loaded event (workers stopped, groups mutex
    // held) for the next load.
    void carryEvents();
    // Hands the carried states to the events just loaded (groups mutex
    // held): the same event goes on, a changed or removed one's occurrence
    // ends; an event with nothing carried takes up its open occurrence
    // from its records.
    void adoptCarriedEvents();
    void publishEventCount(int count);

    struct ListenerCopy;
    void runNotifier();
    void notifierCycle(XCHttpClient& client);
    bool sendDocument(XCHttpClient& client, const ListenerCopy& listener, const XmlDocument& document);
    bool buildFullList(XCEventListener& listener, XmlDocument& document);
    // Under the listeners mutex, by the notifier alone: removes the
    // listeners that gave their place and those that took no delivery (nor
    // a renewal) for longer than the renewal period allows.
    void dropAgedListeners();
    // Under the listeners mutex: whether a new listener of the login has a
    // place, making one in a full table (kListenerLimit, the login shares)
    // by marking another login's oldest listener as leaving. Without one,
    // refusal gets the words of what is full and whose share.
    bool placeForListener(const XCWString& user, bool editor, XCString* refusal = nullptr);
    // Removes the id from the listener ids (its first entry).
    void forgetListenerId(const XCWString& id);
    // Waits the time unless the notifier is asked to stop; false then.
    bool notifierPause(uint32_t ms);
    // The same until a moment of the monotonic clock; with untilWoken a
    // wakeNotifier ends it too.
    bool notifierPauseUntilUs(uint64_t monotonicUs, bool untilWoken = false);
    // Ends an idle pause of the notifier: a listener or a remote event came.
    void wakeNotifier();
    // True with no listener and no remote event: a cycle has nothing to do.
    bool notifierIdle();
    // Whether the user may see any event a listener could be sent: an
    // events group's active or waiting events here, or those of a server
    // this one mirrors. 1 yes, 0 no, -1 the events busy for now.
    int userSeesEvents(const XCEventAccess& access, const XCWString& user);
    std::shared_ptr<const XCEventAccess> currentAccess() const;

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
    // The events' states taken at the last stop, for the next load
    // (guarded by m_groupsMutex).
    std::vector<XCEventDriver::Carried> m_carried;
    std::atomic<bool> m_started{false};
    mutable std::mutex m_accessMutex;
    std::shared_ptr<const XCEventAccess> m_access;

    std::unique_ptr<XCEventList> m_eventList;
    // Guards the listener list; taken before m_listenerIdsMutex.
    std::mutex m_listenersMutex;
    std::vector<std::unique_ptr<XCEventListener>> m_listeners;
    std::mutex m_listenerIdsMutex;
    std::vector<XCWString> m_listenerIds;
    std::atomic<int> m_notifierState{4};
    std::thread m_notifier;
    std::mutex m_notifierWakeMutex;
    std::condition_variable m_notifierWake;
    bool m_notifierWoken = false; // under m_notifierWakeMutex
};
