#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCEventAccess;
class XCEventListener;
class XCDateTime;
class XCHttpRequestHeader;
class XCHttpResponse;
class XmlDocument;
class XmlNode;
struct XCEventInstance;

// The event traffic of one event server: the queued state changes of the
// local events and the received events to be forwarded, both waiting for
// the notifier, and the document "eventsTM" of the events received from
// other servers ("actived" and "notified" sections), from which the HTTP
// answers and the full lists sent to listeners are built.
//
// Received and forwarded events carry dotted ids: the id under which this
// server knows the producer (the part before the first "." names its
// remote-engine driver), ".", then the producer's own id.
//
// Each structure has its own mutex, taken without time-out and never while
// another of them is held. Access checks ask the installed XCEventAccess;
// without one nothing is granted.
class XCEventList {
public:
    XCEventList();
    virtual ~XCEventList();
    XCEventList(const XCEventList&) = delete;
    XCEventList& operator=(const XCEventList&) = delete;

    // The number of registered listeners, kept by the event server; nothing
    // is queued while it is below 1.
    int listenerCount() const { return m_listenerCount.load(); }
    void setListenerCount(int count) { m_listenerCount.store(count); }

    void setAccess(std::shared_ptr<const XCEventAccess> access);

    // Takes ownership of the change (the event's GUID as id, one state bit
    // as flags, the event pointer set). Called with the event's instance
    // mutex held.
    void queueLocalChange(XCEventInstance* change);
    // Queues a copy of a received "event" element with "isActived" T or F.
    void queueRemoteForward(const XmlNode& event, bool isActived);
    // Remove the first n entries; all of them when n is below 1 or larger
    // than the list.
    void dropLocalChanges(int n);
    void dropRemoteForwards(int n);
    int localChangeCount();
    // True while any remote event is held.
    bool hasRemoteEvents();
    int remoteForwardCount();

    // The file that keeps the remote-events document across a restart:
    // read at the first call (what the last run held of its servers'
    // events, listed as they were last known until their own full lists
    // replace them), written at each change after it. Until then the
    // occurrences read from it are listed with their server's status as
    // not read yet (its status while it does not answer this one).
    void keepIn(const XCWString& path);

    // Merges a received "event" element (with its "whyFired") into the
    // remote-events document.
    void addRemoteEvent(const XmlNode& event, bool isActived);
    // Removes the remote events whose producer driver is unknown, or has no
    // session and keeps none while away (XCDriver::keepsRemoteEvents), whose
    // id has no driver part, and (with a driver id given)
    // those of that driver.
    void purgeRemoteEvents(const XCWString& driverId);
    // The same purge with the producer's events then replaced by the given
    // "event" elements (each with true for the active section), in one step.
    void replaceRemoteEvents(const XCWString& driverId,
                             const std::vector<std::pair<const XmlNode*, bool>>& events);
    bool remoteNotifiedName(const XCWString& id, XCWString& name);
    bool isRemoteNotified(const XCWString& id);
    // A remote event its server took an acknowledgement of (through this
    // server): the copy no longer waits and stays listed acknowledged, as
    // the server's own delivery of the acknowledgement will say (an ended
    // one leaves the list), so that the lists follow the acknowledgement at
    // once. False when the copy holds no such waiting event.
    bool acknowledgeRemote(const XCWString& id, const XCDateTime& when);
    // A copy of the remote-events document's root (false when it has none).
    bool copyRemoteEvents(XmlDocument& out);

    // ---- documents for the listeners ----

    // Whether the listener's login is still one the server knows: the
    // editing login, a user of the user table, or any while access control
    // is off. A listener whose user was removed is told nothing (not an
    // empty list, which would say its events ended) until its central
    // registers again with a login the server takes.
    bool knowsListener(const XCEventListener& listener) const;

    // The first n local changes and the first m forwards the listener
    // subscribed to and may see, added to a change document.
    void writeProducerActived(XmlDocument& document, const XCEventListener& listener, int n, int m);
    void writeProducerNotified(XmlDocument& document, const XCEventListener& listener, int n, int m);
    // The stored remote events added to a full list; false when the user
    // check fails or no remote event was ever stored.
    bool writeRemoteActiveForListener(const XCEventListener& listener, XmlDocument& document,
                                      const XCWString& id, const XCWString& name);
    bool writeRemoteNotifiedForListener(const XCEventListener& listener, XmlDocument& document,
                                        const XCWString& id, const XCWString& name);

    // ---- HTTP answers ----

    // The stored remote events as "event" elements of an answer; false when
    // no remote event was ever stored.
    bool writeRemoteActive(const XCHttpRequestHeader& head, XCHttpResponse& response);
    bool writeRemoteNotified(const XCHttpRequestHeader& head, XCHttpResponse& response);
    int countRemoteActive(const XCHttpRequestHeader& head);
    // Counts every notified remote event the request may see, as many as
    // writeRemoteNotified writes.
    int countRemoteNotified(const XCHttpRequestHeader& head);

private:
    std::shared_ptr<const XCEventAccess> access() const;
    // purgeRemoteEvents and addRemoteEvent with the document's mutex held.
    // True when it removed an event.
    bool purgeRemoteEventsHeld(const XCWString& driverId);
    // Writes the document to its kept file (nothing without one).
    void saveKeptHeld();
    void addRemoteEventHeld(const XmlNode& event, bool isActived);
    // Whether the listener may see the resource: its user's right, every
    // one for a listener of the editing login, all while access control is
    // off.
    bool userGrants(const XCEventAccess* access, int kind, const XCWString& id,
                    const XCEventListener& listener) const;
    bool listenerKnown(const XCEventAccess& access, const XCEventListener& listener) const;

    std::atomic<int> m_listenerCount{0};
    std::mutex m_localMutex;
    std::deque<std::unique_ptr<XCEventInstance>> m_localChanges;
    std::mutex m_forwardsMutex;
    std::deque<std::unique_ptr<XmlDocument>> m_forwards;
    std::mutex m_documentMutex;
    std::unique_ptr<XmlDocument> m_remoteEvents;
    bool m_kept = false;
    // The producers whose occurrences were read from the kept file and
    // whose own full list has not come since.
    std::set<std::wstring> m_unconfirmed;
    mutable std::mutex m_accessMutex;
    std::shared_ptr<const XCEventAccess> m_access;
};
