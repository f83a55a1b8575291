#include "http/server/XCHttpServer.h"

#include <algorithm>

#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "http/server/XCHttpConnectionLoop.h"
#include "http/server/XCHttpServerConnection.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace {

// How long start waits for the listener thread to run, and stop for it to
// leave its loop before it reports the wait (it looks at least once a
// second).
const uint32_t kListenerWaitMs = 5000;
// The pause after an unexpected failure of the loop.
const uint32_t kFailurePauseMs = 100;
// The fewest descriptors the daemon keeps for everything else out of the
// process's descriptor limit.
const uint64_t kReservedDescriptors = 64;
// How long stop waits for the workers still inside a request before it
// reports them (and goes on waiting).
const uint64_t kWorkersStopWaitMs = XCHttpServerConnection::kStopWaitMs;

std::atomic<XCHttpRequestCallback> g_callback{nullptr};
std::atomic<int> g_workerLoans{0};

void logException(const wchar_t* where, const std::exception* e) {
    XCWString text;
    if (e)
        utf8ToWide(text, XCString(e->what()));
    logMessage(LogErr, L"HTTP server: %ls: %ls", where, e ? text.data() : L"unknown exception");
}

// Waits at most timeoutMs for the state word to leave `from`.
bool waitWhileState(const std::atomic<int>& state, int from, uint32_t timeoutMs) {
    const uint64_t start = XCClock::monotonicMs();
    while (state.load() == from) {
        if (XCClock::monotonicMs() - start >= timeoutMs)
            return false;
        XCClock::sleepMs(1);
    }
    return true;
}

} // namespace

namespace {

// The listeners of this process by port, for the worker loans.
std::mutex g_listenersMutex;
std::vector<std::weak_ptr<XCHttpServer::Listener>> g_listeners;

void registerHttpListener(const std::shared_ptr<XCHttpServer::Listener>& listener) {
    std::lock_guard<std::mutex> guard(g_listenersMutex);
    for (auto it = g_listeners.begin(); it != g_listeners.end();) {
        if (it->expired())
            it = g_listeners.erase(it);
        else
            ++it;
    }
    g_listeners.push_back(listener);
}

} // namespace

// What the listener thread shares with the server and the worker loans: made
// fresh by every start. The server holds it and joins the thread that runs
// it; loans find it through the registry above.
struct XCHttpServer::Listener {
    std::atomic<int> state{STOPPED};
    std::mutex socketMutex; // the listening descriptor between stop and the loop
    XCSocket socket;
    std::shared_ptr<XCHttpConnectionLoop> loop;
    int connectionLimit = 0;
    int port = 0;

    // Every worker of this start: the pool, made by the listener thread, the
    // workers lent to loans (by their number) and the lent workers whose
    // loan has ended and which finish their request. All of them are the
    // listener's until deleteWorkers has stopped and joined them.
    std::mutex workersMutex;
    std::vector<XCHttpServerConnection*> workers;
    std::vector<std::pair<uint64_t, XCHttpServerConnection*>> lent;
    std::vector<XCHttpServerConnection*> retired;
    uint64_t lastLoan = 0;
    bool workersEnded = false;

    ~Listener() { deleteWorkers(); }

    void run();
    void deleteWorkers();
    // A new lent worker's number; 0 when the server is stopping or the
    // worker could not be made.
    uint64_t lend();
    // The loan of that number ended: its worker finishes its request and
    // ends; workers retired earlier that have ended are deleted.
    void endLoan(uint64_t serial);
    void closeSocket() {
        std::lock_guard<std::mutex> guard(socketMutex);
        socket.close();
    }
};

namespace {

void* listenerMain(void* listener) {
    XCHttpServer::Listener& l = *static_cast<XCHttpServer::Listener*>(listener);
    try {
        l.run();
    } catch (...) {
        // run catches what the loop throws; anything else ends the listener
        // in order.
        logException(L"the listener ends", nullptr);
        l.closeSocket();
        l.state.store(XCHttpServer::STOPPED);
    }
    return nullptr;
}

} // namespace

void XCHttpServer::Listener::run() {
    int expected = STARTING;
    if (state.compare_exchange_strong(expected, RUNNING)) {
        for (int i = 0; i < connectionLimit && state.load() != STOP_REQUESTED; ++i) {
            try {
                XCHttpServerConnection* worker = new XCHttpServerConnection(loop);
                std::lock_guard<std::mutex> guard(workersMutex);
                workers.push_back(worker);
            } catch (const std::exception& e) {
                logException(L"a connection worker could not be made", &e);
            } catch (...) {
                logException(L"a connection worker could not be made", nullptr);
            }
        }
        // The loop catches nothing itself: a failure in one pass is logged
        // here and the loop goes on with the connections it holds.
        while (state.load() != STOP_REQUESTED) {
            try {
                loop->run(state, STOP_REQUESTED);
            } catch (const std::exception& e) {
                logException(L"listener", &e);
                XCClock::sleepMs(kFailurePauseMs);
            } catch (...) {
                logException(L"listener", nullptr);
                XCClock::sleepMs(kFailurePauseMs);
            }
        }
    }
    closeSocket();
    state.store(STOPPED);
}

void XCHttpServer::Listener::deleteWorkers() {
    std::vector<XCHttpServerConnection*> all;
    {
        std::lock_guard<std::mutex> guard(workersMutex);
        workersEnded = true;
        all.swap(workers);
        for (const auto& loan : lent)
            all.push_back(loan.second);
        lent.clear();
        all.insert(all.end(), retired.begin(), retired.end());
        retired.clear();
    }
    // Every worker is asked first, so that they stop side by side; all of
    // them together get one bounded wait, after which a worker still inside
    // a request is reported and waited for (its delete joins it).
    for (XCHttpServerConnection* worker : all)
        worker->stop(0);
    const uint64_t start = XCClock::monotonicMs();
    for (XCHttpServerConnection* worker : all) {
        const uint64_t spent = XCClock::monotonicMs() - start;
        const uint32_t left =
            spent < kWorkersStopWaitMs ? static_cast<uint32_t>(kWorkersStopWaitMs - spent) : 0;
        if (!worker->stop(left))
            logMessage(LogErr, L"HTTP server: a worker is still inside a request; waiting for it");
        delete worker;
    }
}

uint64_t XCHttpServer::Listener::lend() {
    if (state.load() != RUNNING)
        return 0;
    // Made outside the lock: its start waits for its thread.
    XCHttpServerConnection* worker = new XCHttpServerConnection(loop);
    {
        std::lock_guard<std::mutex> guard(workersMutex);
        if (!workersEnded) {
            lent.emplace_back(++lastLoan, worker);
            loop->lendWorker();
            return lastLoan;
        }
    }
    // The server stopped meanwhile.
    delete worker;
    return 0;
}

void XCHttpServer::Listener::endLoan(uint64_t serial) {
    std::vector<XCHttpServerConnection*> ended;
    {
        std::lock_guard<std::mutex> guard(workersMutex);
        for (auto it = lent.begin(); it != lent.end(); ++it) {
            if (it->first == serial) {
                loop->endWorkerLoan();
                it->second->retire();
                retired.push_back(it->second);
                lent.erase(it);
                break;
            }
        }
        for (auto it = retired.begin(); it != retired.end();) {
            if ((*it)->hasEnded()) {
                ended.push_back(*it);
                it = retired.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Their threads have stopped: the deletes only join them.
    for (XCHttpServerConnection* worker : ended)
        delete worker;
}

XCHttpServer::XCHttpServer()
    : m_port(80), m_connectionLimit(0), m_openLimit(kDefaultOpenLimit), m_readTimeoutMs(kReadTimeoutMs),
      m_overdueMs(kOverdueMs) {
    // What the lower layers are about to hold (a document converted whole)
    // takes its room as the answers' own claims do, judged beside them.
    XCAnswerMemory::setRoomJudge(&XCParkedAnswer::claimRoom);
}

XCHttpServer::~XCHttpServer() {
    stop();
    // A listener of a start that gave up (or one stopped by another caller
    // meanwhile) has ended, or ends at once: it is joined before it goes.
    m_listenerThread.join();
    g_callback.store(nullptr);
    const std::shared_ptr<Listener> listener = currentListener();
    if (listener && listener->state.load() == STOPPED)
        listener->closeSocket();
}

std::shared_ptr<XCHttpServer::Listener> XCHttpServer::currentListener() const {
    std::lock_guard<std::mutex> guard(m_listenerMutex);
    return m_listener;
}

void XCHttpServer::setListener(const std::shared_ptr<Listener>& listener) {
    std::lock_guard<std::mutex> guard(m_listenerMutex);
    m_listener = listener;
}

void XCHttpServer::configure(XCHttpRequestCallback callback, const char* banner, int port,
                             int connectionLimit) {
    g_callback.store(callback);
    XCHttpResponse::setBanner(banner);
    m_port = port;
    m_connectionLimit = connectionLimit > 0 ? connectionLimit : 0;
}

void XCHttpServer::setTimeouts(int readTimeoutMs, int overdueMs) {
    if (readTimeoutMs > 0)
        m_readTimeoutMs = readTimeoutMs;
    if (overdueMs > 0)
        m_overdueMs = overdueMs;
}

void XCHttpServer::setUnsentFileBytes(uint64_t bytes) {
    if (bytes > 0 && bytes <= XCSocket::kUnsentFilesLimit)
        m_unsentFileBytes = bytes;
}

void XCHttpServer::setOpenConnectionLimit(int limit) {
    if (limit > 0)
        m_openLimit = limit;
}

int XCHttpServer::getOpenConnectionCount() const {
    const std::shared_ptr<Listener> listener = currentListener();
    return listener && listener->loop ? listener->loop->openCount() : 0;
}

bool XCHttpServer::isWorkerPoolFull() const {
    const std::shared_ptr<Listener> listener = currentListener();
    return listener && listener->loop && listener->loop->isPoolFull();
}

int XCHttpServer::getGivenBackWaitingCount() const {
    const std::shared_ptr<Listener> listener = currentListener();
    return listener && listener->loop ? listener->loop->givenBackWaiting() : 0;
}

int XCHttpServer::getQueuedHeadCount() const {
    const std::shared_ptr<Listener> listener = currentListener();
    return listener && listener->loop ? listener->loop->queuedHeads() : 0;
}

size_t XCHttpServer::getBodyBytesHeld() const {
    const std::shared_ptr<Listener> listener = currentListener();
    return listener && listener->loop ? listener->loop->bodyBytesHeld() : 0;
}

int XCHttpServer::getState() const {
    const std::shared_ptr<Listener> listener = currentListener();
    return listener ? listener->state.load() : STOPPED;
}

XCHttpServer::DescriptorBudget XCHttpServer::descriptorBudget(uint64_t descriptorLimit, int openLimit) {
    if (descriptorLimit == static_cast<uint64_t>(RLIM_INFINITY))
        return DescriptorBudget{openLimit, XCSocket::kUnsentFilesAny};
    const uint64_t reserved = std::max<uint64_t>(kReservedDescriptors, descriptorLimit / 8);
    const uint64_t left = descriptorLimit > 2 * reserved ? descriptorLimit - reserved : descriptorLimit / 2;
    const uint64_t connections = std::min<uint64_t>(static_cast<uint64_t>(openLimit > 0 ? openLimit : 1),
                                                    std::max<uint64_t>(left * 2 / 3, 1));
    return DescriptorBudget{
        static_cast<int>(connections),
        static_cast<int>(std::min<uint64_t>(left - std::min(left, connections), XCSocket::kUnsentFilesAny))};
}

XCString XCHttpServer::getBanner() {
    return XCHttpResponse::getBanner();
}

bool XCHttpServer::start(uint32_t addressNetworkOrder, bool threaded) {
    if (const std::shared_ptr<Listener> running = currentListener()) {
        const int state = running->state.load();
        if (state == RUNNING)
            return true;
        if (state != STOPPED)
            return false;
    }
    m_startError.store(0);
    std::shared_ptr<Listener> listener(new Listener);
    listener->connectionLimit = m_connectionLimit;
    if (!listener->socket.listen(m_port, addressNetworkOrder, true)) {
        m_startError.store(errno);
        return false;
    }
    if (m_port == 0) {
        const int chosen = listener->socket.getLocalPort();
        if (chosen <= 0)
            return false;
        m_port = chosen;
    }
    XCHttpConnectionLoop::Settings settings;
    settings.readTimeoutMs = m_readTimeoutMs;
    settings.writeTimeoutMs = m_readTimeoutMs;
    settings.overdueMs = m_overdueMs;
    settings.workerCount = m_connectionLimit;
    settings.openLimit = m_openLimit;
    settings.longAnswerTest = m_longAnswerTest;
    settings.forwardTest = m_forwardTest;
    settings.beforeMakingRoom = m_beforeMakingRoom;
    // The loop gathers every body a service would read; a longer one is
    // refused unread by the service.
    settings.bodyLimit = XCProcessHttpRequest::kMaxBodyLength;
    struct rlimit files;
    const DescriptorBudget budget =
        descriptorBudget(::getrlimit(RLIMIT_NOFILE, &files) == 0 ? static_cast<uint64_t>(files.rlim_cur)
                                                                 : static_cast<uint64_t>(RLIM_INFINITY),
                         settings.openLimit);
    settings.openLimit = budget.openLimit;
    XCSocket::boundUnsentFiles(m_unsentFileBytes > 0 ? m_unsentFileBytes : XCSocket::kUnsentFilesLimit,
                               budget.unsentFiles);
    settings.addressShare = XCHttpConnectionLoop::addressShareOf(settings.openLimit);
    XCParkedAnswer::setLimit(XCParkedAnswer::limitFor(settings.workerCount));
    listener->loop = std::make_shared<XCHttpConnectionLoop>(settings);
    if (!listener->loop->open(listener->socket)) {
        logMessage(LogErr, L"HTTP server: the connection loop could not be made");
        listener->closeSocket();
        return false;
    }
    listener->port = m_port;
    listener->state.store(STARTING);
    setListener(listener);
    registerHttpListener(listener);

    if (!threaded) {
        listener->run();
        return true;
    }
    // The thread of an earlier start has ended (its stop joined it); the
    // start joins it all the same.
    if (!m_listenerThread.start(&listenerMain, listener.get())) {
        listener->closeSocket();
        listener->state.store(STOPPED);
        logMessage(LogErr, L"HTTP server: the listener thread could not be created");
        return false;
    }
    if (!waitWhileState(listener->state, STARTING, kListenerWaitMs)) {
        // The thread has not come to run: it ends as soon as it does, and
        // is joined here.
        int expected = STARTING;
        if (listener->state.compare_exchange_strong(expected, STOP_REQUESTED)) {
            logMessage(LogErr, L"HTTP server: the listener thread did not start in time");
            endListener(*listener);
            listener->deleteWorkers();
            return false;
        }
    }
    return true;
}

int XCHttpServer::run() {
    const std::shared_ptr<Listener> listener = currentListener();
    if (listener)
        listener->run();
    return 0;
}

void XCHttpServer::stop() {
    const std::shared_ptr<Listener> listener = currentListener();
    if (!listener)
        return;
    int expected = RUNNING;
    if (!listener->state.compare_exchange_strong(expected, STOP_REQUESTED))
        return;
    {
        // Wakes the listener's wait for a connection at once.
        std::lock_guard<std::mutex> guard(listener->socketMutex);
        listener->socket.shutdownBoth();
    }
    listener->loop->wake();
    endListener(*listener);
    listener->deleteWorkers();
}

void XCHttpServer::endListener(Listener& listener) {
    // A threaded listener is joined; an unthreaded one (run by the caller
    // of start) is waited for until it has left its loop.
    uint32_t waited = 0;
    while (!waitWhileState(listener.state, STOP_REQUESTED, kListenerWaitMs)) {
        waited += kListenerWaitMs;
        logMessage(LogErr, L"HTTP server: the listener has not stopped after %u ms; still waiting", waited);
    }
    m_listenerThread.join();
}

int callRequestCallback(XCSocket& socket, XCHttpRequestHeader& head) {
    const XCHttpRequestCallback callback = g_callback.load();
    return callback ? callback(socket, head) : 0;
}

XCHttpServerWorkerLoan::XCHttpServerWorkerLoan(int port) : m_serial(0) {
    std::shared_ptr<XCHttpServer::Listener> found;
    {
        std::lock_guard<std::mutex> guard(g_listenersMutex);
        for (const auto& weak : g_listeners) {
            std::shared_ptr<XCHttpServer::Listener> listener = weak.lock();
            if (listener && listener->port == port && listener->state.load() == XCHttpServer::RUNNING) {
                found = listener;
                break;
            }
        }
    }
    if (!found || !found->loop)
        return;
    try {
        m_serial = found->lend();
    } catch (const std::exception& e) {
        logException(L"a lent connection worker could not be made", &e);
    } catch (...) {
        logException(L"a lent connection worker could not be made", nullptr);
    }
    if (m_serial == 0)
        return;
    m_listener = found;
    ++g_workerLoans;
}

XCHttpServerWorkerLoan::~XCHttpServerWorkerLoan() {
    if (m_serial == 0)
        return;
    // The worker stays the server's until it has ended; a server stopped
    // meanwhile has joined it already.
    if (const std::shared_ptr<XCHttpServer::Listener> listener = m_listener.lock())
        listener->endLoan(m_serial);
    --g_workerLoans;
}

int XCHttpServerWorkerLoan::activeCount() {
    return g_workerLoans.load();
}
