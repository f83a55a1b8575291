// The event traffic of the event server: the notifier thread that sends
// producer documents to the registered listeners, and the request
// operations that acknowledge events, take in producer documents and
// register listeners.

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <utility>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/RemoteListenerRenewal.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "events/EventTrafficSettings.h"
#include "events/XCEventAccess.h"
#include "events/XCEventDriver.h"
#include "events/XCEventList.h"
#include "events/XCEventListener.h"
#include "events/XCEventServer.h"
#include "events/XCEventSystem.h"
#include "events/XCEventsGroup.h"
#include "events/system/SystemEventHttpEventAcknowledge.h"
#include "events/system/SystemEventHttpRemoteEventAcknowledge.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/codec/EventsDeliveryProof.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSemaphore.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClient.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCMd5.h"
#include "platform/XCClock.h"

namespace {

#define EVENTS_WIDEN2(x) L##x
#define EVENTS_WIDEN(x) EVENTS_WIDEN2(x)

const wchar_t* const kSourceName = L"XCEventServer";
const int kSendTries = 5;
const uint32_t kCycleMs = 1000;
// With no listener and no remote event a cycle has nothing to do: the
// notifier sleeps until a registration or a remote event wakes it, and
// looks again after this long in any case.
const uint32_t kIdleCycleMs = 60000;
const uint32_t kRetryPauseMs = 1000;
// The places of the listener table. A login of the users' table holds at
// most a share of them (a server that asks no login has none to share by), so that one user's registrations
// under made-up ids leave the others theirs; the editing login (a central server's engine user) is held by no
// share, and a full table makes room for it, or for a login that holds fewer places than the one holding
// most, by dropping the oldest listener of the login holding most. A login's renewal of its own listener
// never needs a place.
const size_t kListenerLimit = 32;
const size_t kListenerLoginShare = 8;
const int kConnectTimeoutMs = 3000;
const int kReadTimeoutMs = 5000;

XCWString trafficText(const XmlNode& node, const wchar_t* name) {
    XCWString out;
    node.getChildText(out, name, L"");
    return out;
}

XCWString trafficLeft(const XCWString& text, int count) {
    XCWString out;
    out.assignLeft(text, count);
    return out;
}

XCWString trafficTail(const XCWString& text, int start) {
    XCWString out;
    out.assignTail(text, start);
    return out;
}

XCWString requestUserName(const XCHttpRequestHeader& head) {
    XCWString out;
    utf8ToWide(out, head.getAuthorization().getUsername());
    return out;
}

bool trafficParse(XmlDocument& document, const XCString& body) {
    return !body.isEmpty() && document.parse(body.data()) && document.hasRoot();
}

void logRegistration(const char* what, int line) {
    if (std::strcmp(what, "OK") == 0)
        logMessage(LogInfo, L"%ls (%d): PROCESS HTTP SERVICE REGISTER LISTENER OK", kSourceName, line);
    else if (std::strcmp(what, "NO CONTENT") == 0)
        logMessage(LogInfo, L"%ls (%d): PROCESS HTTP SERVICE REGISTER LISTENER NO CONTENT", kSourceName,
                   line);
    else
        logMessage(LogInfo, L"%ls (%d): PROCESS HTTP SERVICE REGISTER LISTENER BAD REQUEST", kSourceName,
                   line);
}

// A permit of the reader gate held for a scope.
class TrafficPermit {
public:
    TrafficPermit(CSemaphore& gate, uint32_t waitMs) : m_gate(gate), m_held(gate.lock(waitMs) == 1) {}
    ~TrafficPermit() {
        if (m_held)
            m_gate.unlock();
    }
    TrafficPermit(const TrafficPermit&) = delete;
    TrafficPermit& operator=(const TrafficPermit&) = delete;
    bool held() const { return m_held; }

private:
    CSemaphore& m_gate;
    bool m_held;
};

} // namespace

// What the notifier needs of a listener to send it a document outside the
// listeners mutex.
struct XCEventServer::ListenerCopy {
    XCEventListener* listener;
    XCString ip;
    int port;
    bool user;
    std::unique_ptr<XmlDocument> document;
};

// ------------------------------------------------------------------ notifier

bool XCEventServer::startNotifier() {
    int state = m_notifierState.load();
    if (state == 2 || state == 1)
        return true;
    if (m_notifier.joinable())
        m_notifier.join();
    m_notifierState = 1;
    try {
        m_notifier = std::thread(&XCEventServer::runNotifier, this);
    } catch (const std::exception&) {
        m_notifierState = 4;
        return false;
    }
    // The thread leaves state 1 at once; the wait is bounded all the same.
    for (int i = 0; i < 5000 && m_notifierState.load() == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_notifierState.load() != 1;
}

void XCEventServer::stopNotifier() {
    {
        std::lock_guard<std::mutex> hold(m_notifierWakeMutex);
        // A notifier that has not come to run yet ends as soon as it does.
        int running = 2;
        if (!m_notifierState.compare_exchange_strong(running, 3)) {
            int starting = 1;
            m_notifierState.compare_exchange_strong(starting, 3);
        }
    }
    m_notifierWake.notify_all();
    // The thread ends within one sending (its waits are bounded by the
    // client's time-outs).
    if (m_notifier.joinable())
        m_notifier.join();
}

bool XCEventServer::notifierPause(uint32_t ms) {
    return notifierPauseUntilUs(XCClock::monotonicUs() + static_cast<uint64_t>(ms) * 1000u);
}

bool XCEventServer::notifierPauseUntilUs(uint64_t monotonicUs, bool untilWoken) {
    std::unique_lock<std::mutex> hold(m_notifierWakeMutex);
    m_notifierWake.wait_until(hold, steadyMomentUs(monotonicUs), [this, untilWoken] {
        return m_notifierState.load() == 3 || (untilWoken && m_notifierWoken);
    });
    if (untilWoken)
        m_notifierWoken = false;
    return m_notifierState.load() != 3;
}

void XCEventServer::wakeNotifier() {
    std::lock_guard<std::mutex> hold(m_notifierWakeMutex);
    m_notifierWoken = true;
    m_notifierWake.notify_all();
}

bool XCEventServer::notifierIdle() {
    {
        std::lock_guard<std::mutex> hold(m_listenersMutex);
        if (!m_listeners.empty())
            return false;
    }
    return !m_eventList->hasRemoteEvents();
}

void XCEventServer::runNotifier() {
    int starting = 1;
    if (!m_notifierState.compare_exchange_strong(starting, 2)) {
        // Stopped before it came to run.
        m_notifierState = 4;
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_listenersMutex);
        for (auto& listener : m_listeners)
            listener->all = true;
    }
    XCHttpClient client;
    client.setTimeouts(kConnectTimeoutMs, kReadTimeoutMs);
    while (m_notifierState.load() != 3) {
        try {
            notifierCycle(client);
        } catch (const std::exception& e) {
            logMessage(LogErr, L"The events notifier failed a cycle: %s", e.what());
        } catch (...) {
            logMessage(LogErr, L"The events notifier failed a cycle");
        }
        // The next cycle at the whole second the daemon's other periodic
        // workers wake at; with nothing to do, when something comes.
        const bool idle = notifierIdle();
        if (!notifierPauseUntilUs(wholeSecondAfterUs(idle ? kIdleCycleMs : kCycleMs / 2), idle))
            break;
    }
    m_notifierState = 4;
}

bool XCEventServer::sendDocument(XCHttpClient& client, const ListenerCopy& listener,
                                 const XmlDocument& document) {
    XCString body;
    document.toString(body, true);
    const char* path = listener.user ? "/services/user/producer.xml" : "/services/events/producer.xml";
    for (int attempt = 1; attempt <= kSendTries; ++attempt) {
        // Each try is proven by itself, with the next count of the key the
        // latest registration agreed: a registration that renewed the key
        // meanwhile makes the next try carry a proof with the new one. A
        // listener that agreed no key (one that asked no login and gave no
        // secret) is sent no proof.
        XCString proof;
        {
            std::lock_guard<std::mutex> hold(m_listenersMutex);
            XCEventListener& target = *listener.listener;
            if (!target.deliveryKey.isEmpty())
                proof = EventsDeliveryProof::make(target.deliveryKey, ++target.deliveryCount, path,
                                                  body.data(), static_cast<size_t>(body.length()));
        }
        client.setExtraHeader(XCHttpRequestHeader::kEventsCredentialHeader, proof);
        const int status = client.put(listener.ip.data(), listener.port, path, body.data(),
                                      static_cast<int>(body.length()), nullptr, nullptr);
        client.close();
        client.setExtraHeader(XCHttpRequestHeader::kEventsCredentialHeader, XCString());
        if (status == 204)
            return true;
        if (attempt < kSendTries && !notifierPause(kRetryPauseMs))
            return true; // stopping: the listener is kept
    }
    return false;
}

namespace {

std::unique_ptr<XmlDocument> trafficProducerDocument(const XCEventListener& listener, bool all) {
    std::unique_ptr<XmlDocument> document(new XmlDocument());
    XmlNode* root = document->createRoot(L"producer");
    root->addChild(L"driverId")->setText(listener.id);
    if (listener.kind == XCEventListener::KindEvents)
        root->addChild(L"driverName")->setText(listener.name);
    root->addChild(L"all")->setText(all ? L"T" : L"F");
    return document;
}

} // namespace

bool XCEventServer::buildFullList(XCEventListener& listener, XmlDocument& document) {
    const std::shared_ptr<const XCEventAccess> access = currentAccess();
    // A listener of the editing login is sent every event, as with access
    // control off: that login sets up everything this server shows.
    const bool security = (!access || access->isSecurityEnabled()) && !listener.editor;
    const bool userKnown = access && (!security || access->userExists(listener.user));
    for (XCEventDriver* event : m_system->events()) {
        if (!userKnown)
            break;
        if (event->isNotified() && listener.notified) {
            if (!security) {
                event->writeNotifiedForListener(document, true, listener.id, listener.name);
            } else {
                for (auto it = event->groupsBegin(); it != event->groupsEnd(); ++it) {
                    if (access->userGrants(XCEventAccess::KindNotified, (*it)->idText, listener.user)) {
                        const bool canAcknowledge =
                            access->userGrants(XCEventAccess::KindAcknowledge, (*it)->idText, listener.user);
                        event->writeNotifiedForListener(document, canAcknowledge, listener.id, listener.name);
                        break;
                    }
                }
            }
        }
        if (event->isActive() && listener.actived) {
            bool passes = !security;
            for (auto it = event->groupsBegin(); !passes && it != event->groupsEnd(); ++it)
                passes = access->userGrants(XCEventAccess::KindActive, (*it)->idText, listener.user);
            if (passes)
                event->writeActiveForListener(document, listener.id, listener.name);
        }
    }
    m_eventList->writeRemoteActiveForListener(listener, document, listener.id, listener.name);
    if (listener.kind == XCEventListener::KindEvents)
        m_eventList->writeRemoteNotifiedForListener(listener, document, listener.id, listener.name);
    return true;
}

void XCEventServer::notifierCycle(XCHttpClient& client) {
    m_eventList->purgeRemoteEvents(XCWString());
    // The documents are built under the listeners mutex and sent after it
    // is released, so that a listener that does not answer never holds up
    // a registration.
    std::vector<ListenerCopy> sends;
    int changes = 0;
    int forwards = 0;
    {
        std::lock_guard<std::mutex> hold(m_listenersMutex);
        dropAgedListeners();
        changes = m_eventList->localChangeCount();
        forwards = m_eventList->remoteForwardCount();
        if (changes > 0 || forwards > 0) {
            for (auto& listener : m_listeners) {
                if (listener->all || listener->leaving || !m_eventList->knowsListener(*listener))
                    continue;
                std::unique_ptr<XmlDocument> document = trafficProducerDocument(*listener, false);
                if (listener->kind == XCEventListener::KindEvents)
                    m_eventList->writeProducerNotified(*document, *listener, changes, forwards);
                m_eventList->writeProducerActived(*document, *listener, changes, forwards);
                sends.push_back({listener.get(), listener->ip, listener->port,
                                 listener->kind == XCEventListener::KindUser, std::move(document)});
            }
            m_eventList->dropLocalChanges(changes);
            m_eventList->dropRemoteForwards(forwards);
        }
        for (auto& listener : m_listeners) {
            if (!listener->all || listener->leaving || !m_eventList->knowsListener(*listener))
                continue;
            TrafficPermit permit(*m_accessSemaphore, kPermitWaitMs);
            if (!permit.held())
                continue; // postponed to a later cycle
            std::unique_ptr<XmlDocument> document = trafficProducerDocument(*listener, true);
            buildFullList(*listener, *document);
            listener->all = false;
            sends.push_back({listener.get(), listener->ip, listener->port,
                             listener->kind == XCEventListener::KindUser, std::move(document)});
        }
    }
    std::vector<XCEventListener*> failed;
    for (const ListenerCopy& send : sends) {
        if (m_notifierState.load() == 3)
            break;
        if (!sendDocument(client, send, *send.document)) {
            failed.push_back(send.listener);
            continue;
        }
        // Only the notifier removes listeners, so the pointer is still one
        // of the list.
        std::lock_guard<std::mutex> hold(m_listenersMutex);
        send.listener->lastTakenMs = XCClock::monotonicMs();
    }
    if (failed.empty())
        return;
    // Only the notifier removes listeners, so the pointers are still those
    // of the list.
    std::lock_guard<std::mutex> hold(m_listenersMutex);
    for (XCEventListener* gone : failed) {
        forgetListenerId(gone->id);
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->get() == gone) {
                logMessage(LogWarning, L"The events listener %s:%d does not answer and is dropped",
                           gone->ip.data(), gone->port);
                m_listeners.erase(it);
                break;
            }
        }
    }
    m_eventList->setListenerCount(static_cast<int>(m_listeners.size()));
}

void XCEventServer::dropAgedListeners() {
    // A central server renews its registration every renewal period, and
    // each renewal brings a full list: a listener that took nothing for
    // half as long again is one nobody renews.
    const uint64_t ageMs = static_cast<uint64_t>(remoteListenerRenewalSeconds()) * 1500u;
    const uint64_t now = XCClock::monotonicMs();
    bool dropped = false;
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        const bool aged = now - (*it)->lastTakenMs > ageMs;
        if (!aged && !(*it)->leaving) {
            ++it;
            continue;
        }
        if (aged && !(*it)->leaving) {
            logMessage(LogWarning, L"The events listener %s:%d took no delivery for %d s and is dropped",
                       (*it)->ip.data(), (*it)->port, static_cast<int>(ageMs / 1000u));
            forgetListenerId((*it)->id);
        }
        it = m_listeners.erase(it);
        dropped = true;
    }
    if (dropped)
        m_eventList->setListenerCount(static_cast<int>(m_listeners.size()));
}

void XCEventServer::forgetListenerId(const XCWString& id) {
    std::lock_guard<std::mutex> ids(m_listenerIdsMutex);
    for (auto it = m_listenerIds.begin(); it != m_listenerIds.end(); ++it) {
        if (*it == id) {
            m_listenerIds.erase(it);
            return;
        }
    }
}

bool XCEventServer::placeForListener(const XCWString& user, bool editor, XCString* refusal) {
    std::map<std::pair<XCWString, bool>, size_t> held;
    size_t taken = 0;
    for (const auto& listener : m_listeners) {
        if (listener->leaving)
            continue;
        ++held[{listener->user, listener->editor}];
        ++taken;
    }
    const size_t mine = held[{user, editor}];
    // Without a login (a server that asks none) there is no login to share
    // by: the table alone bounds them.
    // A refusal says what is full and whose share.
    const auto refuse = [&](bool full) {
        if (refusal != nullptr) {
            XCString login;
            login.assignFromWide(user);
            const char* name = login.data() != nullptr ? login.data() : "";
            char words[400];
            if (full)
                std::snprintf(
                    words, sizeof words,
                    "The events listener table is full (%zu listeners): no login holds more of it than "
                    "login '%s' (%zu of at most %zu), so none gives its place up",
                    kListenerLimit, name, mine, kListenerLoginShare);
            else
                std::snprintf(
                    words, sizeof words,
                    "The events listener table has no place for login '%s': it holds its whole share, "
                    "%zu of the table's %zu listeners",
                    name, mine, kListenerLimit);
            *refusal = XCString(words);
        }
        return false;
    };
    if (!editor && !user.isEmpty() && mine >= kListenerLoginShare)
        return refuse(false);
    if (taken < kListenerLimit)
        return true;
    // A login holding most places gives its oldest one (of those logins,
    // the oldest listener).
    size_t mostHeld = 0;
    for (const auto& entry : held)
        mostHeld = entry.second > mostHeld ? entry.second : mostHeld;
    if (!editor && mostHeld <= mine + 1)
        return refuse(true);
    auto oldest = m_listeners.end();
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (!(*it)->leaving && held[{(*it)->user, (*it)->editor}] == mostHeld &&
            (oldest == m_listeners.end() || (*it)->lastTakenMs < (*oldest)->lastTakenMs))
            oldest = it;
    if (oldest == m_listeners.end())
        return false;
    logMessage(LogWarning, L"The events listener %s:%d gives its place to a registration of another login",
               (*oldest)->ip.data(), (*oldest)->port);
    forgetListenerId((*oldest)->id);
    (*oldest)->leaving = true;
    wakeNotifier();
    return true;
}

int XCEventServer::registeredListenerCount() {
    std::lock_guard<std::mutex> hold(m_listenersMutex);
    int count = 0;
    for (const auto& listener : m_listeners)
        count += listener->leaving ? 0 : 1;
    return count;
}

// ---------------------------------------------------------- acknowledgements

bool XCEventServer::acknowledge(const XCHttpRequestHeader& head, const XCString& body) {
    int remoteStatus = XCDriver::kForwardHere;
    XCString remoteWords;
    return acknowledge(head, body, remoteStatus, remoteWords);
}

bool XCEventServer::acknowledge(const XCHttpRequestHeader& head, const XCString& body, int& remoteStatus,
                                XCString& remoteWords, std::vector<RefusedAcknowledgement>* refused) {
    remoteStatus = XCDriver::kForwardHere;
    XmlDocument document;
    if (!trafficParse(document, body))
        return false;
    return acknowledge(head, body.data(), static_cast<size_t>(body.length()), document, remoteStatus,
                       remoteWords, refused);
}

bool XCEventServer::acknowledge(const XCHttpRequestHeader& head, const char* body, size_t n,
                                const XmlDocument& document, int& remoteStatus, XCString& remoteWords,
                                std::vector<RefusedAcknowledgement>* refused) {
    remoteStatus = XCDriver::kForwardHere;
    TrafficPermit permit(*m_accessSemaphore, kPermitWaitMs);
    if (!permit.held())
        return false;
    if (!document.hasRoot() || !document.getRoot()->getName().equals(L"eventsAck"))
        return false;
    char digest[33];
    md5Hex(body, n, digest);
    const std::shared_ptr<const XCEventAccess> access = currentAccess();
    if (!access)
        return true;
    XCSystemEventsServer* recorder = XCSystemEventsServer::getInstance();
    const bool logged = access->isSecurityEnabled() && recorder != nullptr && recorder->isRecording();
    const XCWString user = requestUserName(head);
    const bool editing = access->isEditingLogin(head, digest);
    const XmlNode* root = document.getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"id"))
            continue;
        const XCWString text = (*it)->getText();
        const int dot = text.find(L".");
        if (dot > 0) {
            const XCWString driverName = trafficLeft(text, dot);
            const XCWString eventId = trafficTail(text, dot + 1);
            XCDriver* driver = findDriver(driverName);
            if (driver == nullptr)
                continue;
            bool done = false;
            XCWString name = eventId;
            const bool waiting = m_eventList->isRemoteNotified(text);
            const bool granted = editing || access->grantsWithBody(XCEventAccess::KindRemoteAcknowledge,
                                                                   driver->getId(), head, digest);
            if (waiting && !granted && refused != nullptr) {
                if (!m_eventList->remoteNotifiedName(text, name))
                    name = eventId;
                XCWString shown = driverName;
                shown += L".";
                shown += name;
                refused->push_back({shown, "RemoteEventAcknowledge"});
            }
            if (granted && waiting) {
                if (logged && !m_eventList->remoteNotifiedName(text, name))
                    name = eventId;
                // Listed acknowledged only once the building took it; the
                // first it did not take is the answer's.
                XCString words;
                const int status = driver->acknowledgeEvents(head, eventId, words);
                done = status >= 200 && status < 300;
                if (!done && remoteStatus == XCDriver::kForwardHere) {
                    remoteStatus = status;
                    remoteWords = words;
                }
            }
            releaseDriver(driver);
            if (done) {
                XCDateTime now;
                now.setToNowUtc();
                m_eventList->acknowledgeRemote(text, now);
            }
            if (done && logged) {
                XCWString line = driverName;
                line += L".";
                line += name;
                line += L";";
                line += user;
                recorder->post(new SystemEventHttpRemoteEventAcknowledge(), line);
            }
            continue;
        }
        XCGuid guid;
        guid.parse(text);
        for (XCEventDriver* event : m_system->events()) {
            if (!event->hasInstance(guid))
                continue;
            bool granted = editing;
            for (auto group = event->groupsBegin(); !granted && group != event->groupsEnd(); ++group)
                granted =
                    access->grantsWithBody(XCEventAccess::KindAcknowledge, (*group)->idText, head, digest);
            if (granted) {
                if (logged) {
                    XCWString line = event->name();
                    line += L";";
                    line += user;
                    recorder->post(new SystemEventHttpEventAcknowledge(), line);
                }
                event->acknowledgeInstance(guid);
            } else if (refused != nullptr) {
                refused->push_back({event->name(), "EventAcknowledge"});
            }
            break;
        }
    }
    return true;
}

// --------------------------------------------------------- producer documents

bool XCEventServer::isListenerPath(const XCWString& text) {
    std::lock_guard<std::mutex> hold(m_listenerIdsMutex);
    int start = 0;
    for (int dot = text.find(L"."); dot >= 0; dot = text.find(L".", start)) {
        XCWString component;
        component.assignSubstring(text, start, dot - start);
        for (const XCWString& id : m_listenerIds) {
            if (id == component)
                return true;
        }
        start = dot + 1;
    }
    return false;
}

bool XCEventServer::admitsProducerProof(const XCHttpRequestHeader& head) {
    const XCString& proof = head.getEventsCredential();
    if (proof.isEmpty())
        return false;
    const XCHeldDriverList drivers(XCHeldDriverList::Ordinary);
    for (XCDriver* driver : drivers)
        if (driver->admitsEventsDelivery(proof, head.getTarget(),
                                         static_cast<long long>(head.getContentLength())))
            return true;
    return false;
}

int XCEventServer::acceptProducer(const XCHttpRequestHeader& head, const XCString& body) {
    return acceptProducerOf(head, body.data(), static_cast<size_t>(body.length()), nullptr);
}

int XCEventServer::acceptProducer(const XCHttpRequestHeader& head, const char* body, size_t n,
                                  const XmlDocument& document) {
    return acceptProducerOf(head, body, n, &document);
}

int XCEventServer::acceptProducerOf(const XCHttpRequestHeader& head, const char* body, size_t n,
                                    const XmlDocument* parsed) {
    // The sender of a delivery with a proof is the one driver whose key it
    // holds with a count not yet taken: the count is taken here, so the same
    // delivery sent again proves nothing. Without a proof no driver of a
    // server this one mirrors is the sender, whatever the login.
    const XCString& proof = head.getEventsCredential();
    XCWString provenId;
    if (!proof.isEmpty()) {
        const XCHeldDriverList drivers(XCHeldDriverList::Ordinary);
        for (XCDriver* driver : drivers) {
            if (driver->takeEventsDelivery(proof, head.getTarget(), body, n)) {
                provenId = driver->getId();
                break;
            }
        }
        if (provenId.isEmpty())
            return 401;
    }
    // 0 when the driver sent the document, else the refusal.
    const auto fromSender = [&](const XCDriver& driver) {
        if (driver.getId() == provenId && driver.isRemoteSessionActive())
            return 0;
        return provenId.isEmpty() && driver.isRemoteEventsProducer() ? 401 : 400;
    };
    // The body (then the text of an XCString, ended by its zero) is parsed
    // here only when the request has not parsed it.
    XmlDocument own;
    if (parsed == nullptr) {
        if (n == 0 || !own.parse(body) || !own.hasRoot())
            return 400;
        parsed = &own;
    }
    if (!parsed->hasRoot())
        return 400;
    const XmlNode* root = parsed->getRoot();
    const bool full = trafficText(*root, L"all").equals(L"T");
    const XCWString producer = trafficText(*root, L"driverId");
    if (full) {
        // Only the producer itself may have its stored events replaced.
        XCDriver* driver = producer.isEmpty() ? nullptr : findDriver(producer);
        if (driver != nullptr) {
            const int refusal = fromSender(*driver);
            releaseDriver(driver);
            if (refusal != 0)
                return refusal;
        } else if (!provenId.isEmpty()) {
            return 400;
        }
    }
    // A full list replaces what is held of its producer in one step, once
    // every event of it has been checked.
    std::vector<std::pair<const XmlNode*, bool>> listed;
    for (const wchar_t* sectionName : {L"actived", L"notified"}) {
        const XmlNode* section = root->findNode(sectionName);
        if (section == nullptr)
            continue;
        const bool active = sectionName[0] == L'a';
        for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"event"))
                continue;
            const XCWString id = trafficText(**it, L"id");
            const int dot = id.find(L".");
            if (dot <= 0)
                continue;
            XCDriver* driver = findDriver(trafficLeft(id, dot));
            if (driver == nullptr)
                continue;
            const int refusal = fromSender(*driver);
            releaseDriver(driver);
            if (refusal != 0)
                return refusal;
            const XCWString rest = trafficTail(id, dot + 1);
            if (rest.find(L".") >= 0 && isListenerPath(rest))
                continue; // it came back through one of our listeners
            if (full) {
                listed.emplace_back(*it, active);
                continue;
            }
            m_eventList->addRemoteEvent(**it, active);
            wakeNotifier();
            if (m_eventList->listenerCount() > 0)
                m_eventList->queueRemoteForward(**it, active);
        }
    }
    if (full) {
        m_eventList->replaceRemoteEvents(producer, listed);
        wakeNotifier();
        std::lock_guard<std::mutex> hold(m_listenersMutex);
        for (auto& listener : m_listeners)
            listener->all = true;
    }
    return 204;
}

// ---------------------------------------------------------------- listeners

int XCEventServer::userSeesEvents(const XCEventAccess& access, const XCWString& user) {
    if (!access.userExists(user))
        return 0;
    {
        TrafficPermit permit(*m_accessSemaphore, kPermitWaitMs);
        if (!permit.held())
            return -1;
        for (XCEventDriver* event : m_system->events())
            for (auto it = event->groupsBegin(); it != event->groupsEnd(); ++it)
                if (access.userGrants(XCEventAccess::KindActive, (*it)->idText, user) ||
                    access.userGrants(XCEventAccess::KindNotified, (*it)->idText, user))
                    return 1;
    }
    const XCHeldDriverList drivers(XCHeldDriverList::Ordinary);
    for (XCDriver* driver : drivers)
        if (driver->isRemoteEventsProducer() &&
            (access.userGrants(XCEventAccess::KindRemoteActive, driver->getId(), user) ||
             access.userGrants(XCEventAccess::KindRemoteNotified, driver->getId(), user)))
            return 1;
    return 0;
}

int XCEventServer::registerListener(const XCHttpRequestHeader& head, const XCString& body, bool userListener,
                                    const XCString& peerAddress, XCString* refusal) {
    XmlDocument document;
    if (!trafficParse(document, body)) {
        logRegistration("BAD REQUEST", __LINE__);
        return 400;
    }
    return registerListener(head, body.data(), static_cast<size_t>(body.length()), document, userListener,
                            peerAddress, refusal);
}

int XCEventServer::registerListener(const XCHttpRequestHeader& head, const char* body, size_t n,
                                    const XmlDocument& document, bool userListener,
                                    const XCString& peerAddress, XCString* refusal) {
    if (!document.hasRoot() || !document.getRoot()->getName().equals(L"listener")) {
        logRegistration("BAD REQUEST", __LINE__);
        return 400;
    }
    const XmlNode* root = document.getRoot();
    const XCWString user = requestUserName(head);
    const XCWString driverId = trafficText(*root, L"driverId");
    XCString ip;
    root->getChildTextUtf8(ip, L"ip", "");
    const int port = root->getChildInt(L"port", 0);
    const bool all = root->childTextEquals(L"all", L"T");
    const bool actived = root->childTextEquals(L"actived", L"T");
    const bool notified = root->childTextEquals(L"notified", L"T");
    const bool clientActions = root->childTextEquals(L"clientActions", L"T");
    // The key of the deliveries' proofs: from the registration's Digest
    // login, which both servers know and no one on the wire does; from the
    // registration's secret where no login verifies (a server that asks
    // none).
    char bodyDigest[33];
    md5Hex(body, n, bodyDigest);
    bool editor = false;
    const std::shared_ptr<const XCEventAccess> loginAccess = currentAccess();
    XCString deliveryKey =
        loginAccess ? loginAccess->listenerKeyOfLogin(head, bodyDigest, editor) : XCString();
    if (deliveryKey.isEmpty()) {
        XCString secret;
        root->getChildTextUtf8(secret, L"credential", "");
        deliveryKey = EventsDeliveryProof::keyFromSecret(secret);
    }
    const EventTrafficSettings* settings = EventTrafficSettings::getInstance();
    // Where logins are asked, a user's listener is sent what the user may
    // see of the events: a user who may see none registers nothing.
    if (loginAccess && loginAccess->isSecurityEnabled() && !editor) {
        const int sees = userSeesEvents(*loginAccess, user);
        if (sees != 1) {
            logRegistration("BAD REQUEST", __LINE__);
            return sees == 0 ? 403 : 503;
        }
    }

    // Documents go only to the peer that registered, or to an address the
    // settings allow (peers behind address translation).
    bool allowed = ip == peerAddress || (ip.equals("localhost") && peerAddress.equals("127.0.0.1"));
    if (!allowed && settings != nullptr) {
        for (const XCString& address : settings->listenerAddresses())
            allowed = allowed || address == ip;
    }
    if (!allowed) {
        logRegistration("BAD REQUEST", __LINE__);
        return 400;
    }

    auto update = [&](XCEventListener& listener) {
        listener.user = user;
        listener.ip = ip;
        listener.port = port;
        listener.deliveryKey = deliveryKey;
        listener.deliveryCount = 0;
        listener.editor = editor;
        listener.all = all;
        listener.lastTakenMs = XCClock::monotonicMs();
        listener.name = trafficText(*root, L"driverName");
        if (!userListener) {
            listener.actived = actived;
            listener.notified = notified;
            listener.clientActions = clientActions;
        }
    };
    // A listener belongs to the login that registered it: a registration
    // of another login naming the same id is a listener of its own, and
    // leaves that one (its address, its key) as it was.
    auto findListener = [&](const XCWString& id) -> XCEventListener* {
        for (auto& listener : m_listeners)
            if (!listener->leaving && listener->id == id && listener->user == user &&
                listener->editor == editor)
                return listener.get();
        return nullptr;
    };
    auto add = [&](std::unique_ptr<XCEventListener> listener) {
        listener->lastTakenMs = XCClock::monotonicMs();
        std::lock_guard<std::mutex> ids(m_listenerIdsMutex);
        m_listenerIds.push_back(listener->id);
        m_listeners.push_back(std::move(listener));
        m_eventList->setListenerCount(static_cast<int>(m_listeners.size()));
        wakeNotifier();
    };

    {
        std::lock_guard<std::mutex> hold(m_listenersMutex);
        const int ownPort = settings != nullptr ? settings->httpPort() : 0;
        if ((ip.equals("127.0.0.1") || ip.equals("localhost")) && port == ownPort) {
            logRegistration("BAD REQUEST", __LINE__);
            return 400;
        }
        // A user listener is taken without a test request; an events
        // listener, a renewal or a move of one included, only once its
        // address answered the test (below).
        XCEventListener* existing = driverId.isEmpty() ? nullptr : findListener(driverId);
        if (existing != nullptr && userListener) {
            update(*existing);
            logRegistration("NO CONTENT", __LINE__);
            return 204;
        }
        // A new listener needs a place of its login's (a renewal, above and
        // after the test request, needs none).
        if (existing == nullptr && !placeForListener(user, editor, refusal)) {
            logRegistration("BAD REQUEST", __LINE__);
            return 400;
        }
        if (userListener) {
            XCWString id = driverId;
            if (root->findNode(L"driverId") == nullptr) {
                char text[40];
                XCGuid::makeRandom().toText(text);
                id = XCWString(text);
            }
            std::unique_ptr<XCEventListener> listener(new XCEventListener(id, ip, port));
            listener->kind = XCEventListener::KindUser;
            listener->all = listener->actived = listener->notified = listener->clientActions = true;
            listener->user = user;
            listener->deliveryKey = deliveryKey;
            listener->editor = editor;
            add(std::move(listener));
            logRegistration("OK", __LINE__);
            return 200;
        }
    }

    // The test request goes out without the listeners mutex, so an address
    // that does not answer holds up neither the notifier nor other
    // registrations.
    int status = -1;
    {
        XCHttpClient client;
        client.setTimeouts(kConnectTimeoutMs, kReadTimeoutMs);
        status = client.put(ip.data(), port, "/services/events/producer.xml?test=T", "", 0, nullptr, nullptr);
        if (status == 204 || status == 401) {
            std::string rest;
            client.readBody(rest, 1u << 20);
        }
        client.close();
    }
    if (status == 204) {
        std::lock_guard<std::mutex> hold(m_listenersMutex);
        XCEventListener* existing = findListener(driverId);
        if (existing != nullptr) {
            update(*existing);
        } else if (!placeForListener(user, editor, refusal)) {
            status = 400;
        } else {
            std::unique_ptr<XCEventListener> listener(new XCEventListener(driverId, ip, port));
            listener->kind = XCEventListener::KindEvents;
            listener->all = true;
            listener->actived = actived;
            listener->notified = notified;
            listener->clientActions = clientActions;
            listener->user = user;
            listener->deliveryKey = deliveryKey;
            listener->editor = editor;
            listener->name = trafficText(*root, L"driverName");
            add(std::move(listener));
        }
    }
    logMessage(LogInfo, L"%ls (%d): PROCESS HTTP SERVICE REGISTER LISTENER RET = %d", kSourceName, __LINE__,
               status);
    return status;
}
