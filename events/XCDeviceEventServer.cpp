/*
 * Delivers device events to the configured listener by HTTP PUT and keeps failed ones for sending
 * again. postEvent queues an event and one thread takes it through deliver; a failure goes to
 * storeLostEvent, which puts it in the events file and starts a second thread that resends stored
 * entries periodically. m_postMutex guards the waiting events, m_storeMutex the store and its
 * file, m_threadMutex the start and stop of the resender. Neither the queue nor the store is
 * locked while a document is sent. m_generation changes when the store is replaced or emptied, so
 * a resend pass can tell that its copies are out of date.
 */
#include "events/XCDeviceEventServer.h"

#include <chrono>
#include <vector>

#include "drivers/framework/DriverSettings.h"
#include "events/EventTrafficSettings.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/sys/DataStopReport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpClient.h"

namespace {

const int kDeviceConnectTimeoutMs = 3000;
const int kDeviceReadTimeoutMs = 5000;

// A 404 counts as undelivered just like -1, but sendDocument tries again at once only after -1.
bool isDelivered(int status) {
    return status >= 200 && status < 300;
}

// A document holding a copy of the element as its root.
void copyAsDocument(XmlDocument& out, const XmlNode& element) {
    out.clear();
    out.createRoot(element.getName().data())->copyFrom(element);
}

} // namespace

XCDeviceEventServer::XCDeviceEventServer() : XCInstancePointer(this), m_store(new XmlDocument()) {
    // The store has a root from the start, and load gives its replacement one too, so the other
    // methods use getRoot() without a null check.
    m_store->createRoot(L"eventsLost");
}

XCDeviceEventServer::~XCDeviceEventServer() {
    withdrawInstance();
    // Both threads work on this object's members, and destroying a std::thread that is still
    // joinable ends the process.
    stop();
}

XCWString XCDeviceEventServer::storePath() const {
    const DriverSettings* settings = DriverSettings::getInstance();
    // Without settings the path is the bare file name, relative to the working directory.
    XCWString path = settings != nullptr ? settings->getCfgPath() : XCWString();
    path += L"default.xeve";
    return path;
}

bool XCDeviceEventServer::load() {
    XmlDocument file;
    std::lock_guard<std::mutex> hold(m_storeMutex);
    // A file that does not read keeps the events held in memory.
    if (!unusableFileReason(storePath()).isEmpty())
        return false;
    std::unique_ptr<XmlDocument> loaded(new XmlDocument());
    XmlNode* root = loaded->createRoot(L"eventsLost");
    if (file.load(storePath().data()) && file.hasRoot()) {
        const XmlNode* lost = file.getRoot()->findNode(L"eventsLost");
        if (lost != nullptr)
            root->copyFrom(*lost);
    }
    // Entries stored while the file could not be written are in memory
    // only: they join the file's list (those it holds already once), in
    // the order they were stored, and are written now, so that mending the
    // file loses none of them.
    bool merged = false;
    if (m_unsaved) {
        const XmlNode* held = m_store->getRoot();
        for (auto it = held->childrenBegin(); it != held->childrenEnd(); ++it) {
            bool known = false;
            for (auto at = root->childrenBegin(); at != root->childrenEnd() && !known; ++at)
                known = (*at)->equals(**it);
            if (!known) {
                root->addChild((*it)->getName().data())->copyFrom(**it);
                merged = true;
            }
        }
    }
    m_store = std::move(loaded);
    // Tells a resend pass under way that its copies no longer match the store by position.
    ++m_generation;
    m_freePlaces = kStoreSize - root->childCount();
    if (merged)
        saveStore();
    else
        m_unsaved = false;
    return true;
}

int XCDeviceEventServer::lostEventCount() {
    std::lock_guard<std::mutex> hold(m_storeMutex);
    return m_store->getRoot()->childCount();
}

// The caller holds m_storeMutex, which is not recursive, so it must not be taken here. m_unsaved
// records that the last write did not succeed, and load uses it to decide on merging.
bool XCDeviceEventServer::saveStore() {
    // The file is read again so that the rest of it (the event
    // configuration) is written back as it stands now. One that is present
    // but does not read is never written over (the technician's events and
    // notes would be lost for good): the lost events stay in memory, the
    // save is refused and said once, and the first save once the file
    // reads again writes them.
    XmlDocument file;
    const XCWString path = storePath();
    const XCWString cause(L"lost device events\t");
    const XCString refusal = unusableFileReason(path);
    if (!refusal.isEmpty()) {
        m_unsaved = true;
        XCWString why;
        utf8ToWide(why, refusal);
        raiseDataStop(
            cause, XCWString(),
            XCWString(L"Lost device events not saved, they are kept in memory until the events file "
                      L"reads again: ") +
                why);
        return false;
    }
    if (!file.load(path.data()) || !file.hasRoot()) {
        file.clear();
        file.createRoot(L"systemEvents");
    }
    file.setPath(path.data());
    XmlNode* root = file.getRoot();
    // The old list is taken out first, so the file does not get two; an empty store leaves no
    // eventsLost element at all.
    root->removeChildren(L"eventsLost");
    if (m_store->getRoot()->hasChildren())
        root->addChild(L"eventsLost")->copyFrom(*m_store->getRoot());
    if (file.save()) {
        m_unsaved = false;
        clearDataStop(cause, XCWString(), XCWString(L"Lost device events saved again in ") + path);
        return true;
    }
    m_unsaved = true;
    logMessage(LogErr, L"The lost device events could not be saved");
    return false;
}

// Returns the HTTP status, or -1 when no listener is configured or each try gave -1. The listener
// is read on each call, so a resend goes to the one configured now. The caller's thread sleeps
// between tries.
int XCDeviceEventServer::sendDocument(const XCString& body) {
    const EventTrafficSettings* settings = EventTrafficSettings::getInstance();
    if (settings == nullptr || !settings->hasDeviceListeners())
        return -1;
    const EventTrafficSettings::DeviceListener endpoint = settings->deviceListener();
    int status = -1;
    for (int attempt = 1; attempt <= kSendTries; ++attempt) {
        XCHttpClient client;
        client.setTimeouts(kDeviceConnectTimeoutMs, kDeviceReadTimeoutMs);
        status = client.put(endpoint.ip.data(), endpoint.socket, endpoint.uri.data(), body.data(),
                            static_cast<int>(body.length()), endpoint.user.data(), endpoint.password.data());
        client.close();
        if (status != -1)
            return status;
        if (attempt < kSendTries)
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    }
    return status;
}

// Gives 1 when the event was delivered or needs no sending (no listener, or its type is filtered
// out), 0 when the text does not parse, and -1 when sending failed. Only with -1 are both body and
// listenerText ready for storeLostEvent.
int XCDeviceEventServer::deliver(const XCString& eventText, XCString& body, XCString& listenerText) {
    const EventTrafficSettings* settings = EventTrafficSettings::getInstance();
    if (settings == nullptr || !settings->hasDeviceListeners())
        return 1;
    const EventTrafficSettings::DeviceListener endpoint = settings->deviceListener();
    XmlDocument event;
    if (eventText.isEmpty() || !event.parse(eventText.data()) || !event.hasRoot())
        return 0;
    XmlDocument document;
    XmlNode* root = document.createRoot(L"events");
    root->addChild(L"engines")->setText(endpoint.id);
    XmlNode* copy = root->addChild(event.getRoot()->getName().data());
    copy->copyFrom(*event.getRoot());
    // One common bit is enough: type 4 passes flags 6 (4 & 6 = 4) and is filtered by flags 3 (4 &
    // 3 = 0). A missing type counts as all bits set and passes unless flags is 0.
    const unsigned type = copy->getChildHex(L"type", 0xFFFFFFFFu);
    if ((type & endpoint.flags) == 0)
        return 1;
    document.toString(body, false);
    if (isDelivered(sendDocument(body)))
        return 1;
    XmlDocument listener;
    XmlNode* entry = listener.createRoot(L"listener");
    entry->addChild(L"ip")->setText(XCWString(endpoint.ip.data()));
    entry->addChild(L"socket")->setTextInt(endpoint.socket);
    entry->addChild(L"uri")->setText(XCWString(endpoint.uri.data()));
    entry->addChild(L"user")->setText(XCWString(endpoint.user.data()));
    entry->addChild(L"flags")->setTextUnsigned(endpoint.flags);
    listener.toString(listenerText, false);
    return -1;
}

// Sends in the caller's thread and stores nothing on failure; an event filtered out counts as
// success.
bool XCDeviceEventServer::sendDeviceEvent(const XCString& eventText) {
    XCString body, listener;
    return deliver(eventText, body, listener) > 0;
}

void XCDeviceEventServer::postEvent(const XCString& eventText) {
    std::lock_guard<std::mutex> hold(m_postMutex);
    if (m_postStop)
        return;
    if (m_posted.size() >= kPostQueueSize) {
        logMessage(LogWarning, L"A device event was dropped: %d events wait for delivery",
                   static_cast<int>(m_posted.size()));
        return;
    }
    m_posted.push_back(eventText);
    // The thread is started by the first event. If that fails, the queue is emptied and, as
    // m_postThread stays unjoinable, the next event tries again.
    if (!m_postThread.joinable()) {
        try {
            m_postThread = std::thread(&XCDeviceEventServer::runDelivery, this);
        } catch (const std::exception&) {
            m_posted.clear();
            logMessage(LogErr, L"The device events cannot be delivered: no thread");
            return;
        }
    }
    m_postWake.notify_all();
}

void XCDeviceEventServer::runDelivery() {
    for (;;) {
        XCString text;
        {
            std::unique_lock<std::mutex> hold(m_postMutex);
            m_postWake.wait(hold, [this] { return m_postStop || !m_posted.empty(); });
            if (m_postStop)
                return;
            text = m_posted.front();
            m_posted.pop_front();
        }
        // Runs without m_postMutex, so posting does not wait for a slow listener. An exception
        // leaving the thread function would end the process.
        try {
            XCString body, listener;
            if (deliver(text, body, listener) < 0)
                storeLostEvent(body, listener);
        } catch (const std::exception& e) {
            logMessage(LogErr, L"A device event could not be delivered: %s", e.what());
        } catch (...) {
            logMessage(LogErr, L"A device event could not be delivered");
        }
    }
}

void XCDeviceEventServer::storeLostEvent(const XCString& eventText, const XCString& listenerText) {
    XmlDocument event;
    XmlDocument listener;
    if (eventText.isEmpty() || !event.parse(eventText.data()) || !event.hasRoot() || listenerText.isEmpty() ||
        !listener.parse(listenerText.data()) || !listener.hasRoot()) {
        logMessage(LogWarning, L"A lost device event that does not parse is not kept");
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_storeMutex);
        // A store loaded with 99 entries or more takes no more.
        if (m_freePlaces.load() <= 1)
            return;
        XmlNode* entry = m_store->getRoot()->addChild(L"eventLost");
        entry->addChild(event.getRoot()->getName().data())->copyFrom(*event.getRoot());
        XmlNode* copy = entry->addChild(listener.getRoot()->getName().data());
        copy->copyFrom(*listener.getRoot());
        // The listener's password is never written to the file: a resend
        // uses the credentials of the configured listener.
        copy->removeChildren(L"password");
        if (saveStore())
            --m_freePlaces;
    }
    // Called after m_storeMutex is released: stop holds m_threadMutex while it joins the resender,
    // which may be waiting for m_storeMutex, so taking the two in the opposite order could
    // deadlock.
    start();
}

void XCDeviceEventServer::clearLostEvents() {
    std::lock_guard<std::mutex> hold(m_storeMutex);
    if (!m_store->getRoot()->hasChildren())
        return;
    m_store->getRoot()->clear();
    m_store->getRoot()->setName(L"eventsLost");
    m_freePlaces = kStoreSize;
    // A resend pass under way then removes nothing, so it cannot take out entries stored after the
    // clearing.
    ++m_generation;
    saveStore();
}

bool XCDeviceEventServer::start() {
    // m_state is 1 while starting, 2 running, 3 asked to stop and 4 ended; m_threadMutex keeps
    // start and stop apart.
    std::lock_guard<std::mutex> hold(m_threadMutex);
    // Starting or running: a thread slow to come to run is not replaced.
    const int state = m_state.load();
    if (state == 2 || state == 1)
        return true;
    const EventTrafficSettings* settings = EventTrafficSettings::getInstance();
    if (settings == nullptr || !settings->hasDeviceListeners())
        return false;
    // An ended thread stays joinable until joined, and assigning over a joinable std::thread ends
    // the process.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread exists, since runResender goes on only if it finds 1.
    m_state = 1;
    try {
        m_thread = std::thread(&XCDeviceEventServer::runResender, this);
    } catch (const std::exception&) {
        m_state = 4;
        return false;
    }
    // Waits about five seconds for the thread to come to run; the result is true even if it has
    // not yet.
    for (int i = 0; i < 5000 && m_state.load() == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void XCDeviceEventServer::stop() {
    {
        std::lock_guard<std::mutex> hold(m_postMutex);
        m_postStop = true;
        m_posted.clear();
    }
    m_postWake.notify_all();
    // Joined before m_threadMutex is taken, because storeLostEvent on this thread calls start,
    // which needs that mutex. A resender it starts last is then stopped below.
    if (m_postThread.joinable() && m_postThread.get_id() != std::this_thread::get_id())
        m_postThread.join();
    std::lock_guard<std::mutex> hold(m_threadMutex);
    {
        // Changing the state under m_wakeMutex keeps the resender from missing the wake-up between
        // testing the state and going to sleep.
        std::lock_guard<std::mutex> wake(m_wakeMutex);
        // A thread that has not come to run yet ends as soon as it does.
        int running = 2;
        if (!m_state.compare_exchange_strong(running, 3)) {
            int starting = 1;
            m_state.compare_exchange_strong(starting, 3);
        }
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void XCDeviceEventServer::runResender() {
    int starting = 1;
    if (!m_state.compare_exchange_strong(starting, 2)) {
        // Stopped before it came to run.
        m_state = 4;
        return;
    }
    auto next = std::chrono::steady_clock::now();
    while (m_state.load() != 3) {
        if (std::chrono::steady_clock::now() >= next) {
            try {
                resendLostEvents();
            } catch (const std::exception& e) {
                logMessage(LogErr, L"The lost device events could not be sent again: %s", e.what());
            } catch (...) {
                logMessage(LogErr, L"The lost device events could not be sent again");
            }
            // Counted from the end of the pass, with the period read afresh, so the time a slow
            // pass took does not shorten the pause.
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_resendPeriodMs.load());
        }
        std::unique_lock<std::mutex> wake(m_wakeMutex);
        m_wake.wait_for(wake, std::chrono::seconds(1), [this] { return m_state.load() == 3; });
    }
    m_state = 4;
}

void XCDeviceEventServer::resendLostEvents() {
    // The entries as they stand when the pass begins; entries stored
    // meanwhile are appended and wait for the next pass.
    std::vector<std::unique_ptr<XmlDocument>> entries;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> hold(m_storeMutex);
        generation = m_generation;
        const XmlNode* root = m_store->getRoot();
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            std::unique_ptr<XmlDocument> copy(new XmlDocument());
            copyAsDocument(*copy, **it);
            entries.push_back(std::move(copy));
        }
    }
    if (entries.empty())
        return;
    std::vector<bool> done(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i) {
        // A stop leaves the remaining entries marked as not done; those already delivered are
        // still removed below.
        if (m_state.load() == 3)
            break;
        const XmlNode* entry = entries[i]->getRoot();
        const XmlNode* events = entry->findNode(L"events");
        if (events == nullptr || entry->findNode(L"listener") == nullptr) {
            done[i] = true; // nothing that could ever be sent
            continue;
        }
        XmlDocument document;
        copyAsDocument(document, *events);
        XCString body;
        document.toString(body, false);
        done[i] = isDelivered(sendDocument(body));
    }
    std::lock_guard<std::mutex> hold(m_storeMutex);
    // The store was loaded or cleared during the pass, so positions no longer match and nothing is
    // removed.
    if (generation != m_generation)
        return;
    XmlNode* root = m_store->getRoot();
    std::vector<XmlNode*> remove;
    size_t index = 0;
    // New entries are appended, so positions match up to done.size(). With done true, false, true
    // and a fourth entry added meanwhile, the first and third go and the others stay.
    for (auto it = root->childrenBegin(); it != root->childrenEnd() && index < done.size(); ++it, ++index) {
        if (done[index])
            remove.push_back(*it);
    }
    if (remove.empty())
        return;
    for (XmlNode* node : remove)
        root->removeChild(node);
    m_freePlaces += static_cast<int>(remove.size());
    saveStore();
}
