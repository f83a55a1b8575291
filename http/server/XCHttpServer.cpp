#include "http/server/XCHttpServer.h"

#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "http/server/XCHttpConnectionLoop.h"
#include "http/server/XCHttpServerConnection.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/SharedThread.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"

#include <sys/resource.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace {

// How long start waits for the listener thread to run, and stop for it to
// leave its loop (it looks at least once a second).
const uint32_t kListenerWaitMs = 5000;
// The pause after an unexpected failure of the loop.
const uint32_t kFailurePauseMs = 100;
// Descriptors the daemon keeps for everything else when the open-connection
// limit is bounded by the process's descriptor limit.
const int kReservedDescriptors = 64;
// How long stop waits for the workers still inside a request.
const uint64_t kWorkersStopWaitMs = XCHttpServerConnection::kStopWaitMs;
// The listener's state after stop gave up waiting for it.
const int ORPHANED = 5;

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

// What the listener thread shares with the server: made fresh by every
// start and kept alive by the thread as long as it runs.
struct XCHttpServer::Listener {
    std::atomic<int> state{STOPPED};
    std::mutex socketMutex; // the listening descriptor between stop and the loop
    XCSocket socket;
    std::shared_ptr<XCHttpConnectionLoop> loop;
    std::vector<XCHttpServerConnection*> workers;
    int connectionLimit = 0;
    int port = 0;

    void run();
    void deleteWorkers();
    void closeSocket() {
        std::lock_guard<std::mutex> guard(socketMutex);
        socket.close();
    }
};

void XCHttpServer::Listener::run() {
    int expected = STARTING;
    if (state.compare_exchange_strong(expected, RUNNING)) {
        for (int i = 0; i < connectionLimit && state.load() != STOP_REQUESTED; ++i) {
            try {
                workers.push_back(new XCHttpServerConnection(loop));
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
    expected = STOP_REQUESTED;
    if (!state.compare_exchange_strong(expected, STOPPED) && expected == ORPHANED) {
        // The server gave up waiting for this thread: the workers are ended
        // here.
        deleteWorkers();
        state.store(STOPPED);
    }
}

void XCHttpServer::Listener::deleteWorkers() {
    // Every worker is asked first, so that they stop side by side; all of
    // them together get one bounded wait. A worker still inside a request
    // then is let go and ends on its own.
    for (XCHttpServerConnection* worker : workers)
        worker->stop(0);
    const uint64_t start = XCClock::monotonicMs();
    for (XCHttpServerConnection* worker : workers) {
        const uint64_t spent = XCClock::monotonicMs() - start;
        const uint32_t left =
            spent < kWorkersStopWaitMs ? static_cast<uint32_t>(kWorkersStopWaitMs - spent) : 0;
        if (!worker->stop(left))
            logMessage(LogErr, L"HTTP server: a worker is still inside a request; it ends on its own");
        delete worker;
    }
    workers.clear();
}

XCHttpServer::XCHttpServer()
    : m_port(80), m_connectionLimit(0), m_openLimit(kDefaultOpenLimit), m_readTimeoutMs(kReadTimeoutMs),
      m_overdueMs(kOverdueMs) {}

XCHttpServer::~XCHttpServer() {
    stop();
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

int XCHttpServer::getState() const {
    const std::shared_ptr<Listener> listener = currentListener();
    return listener ? listener->state.load() : STOPPED;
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
    std::shared_ptr<Listener> listener(new Listener);
    listener->connectionLimit = m_connectionLimit;
    if (!listener->socket.listen(m_port, addressNetworkOrder, true))
        return false;
    if (m_port == 0) {
        const int chosen = listener->socket.getLocalPort();
        if (chosen <= 0)
            return false;
        m_port = chosen;
    }
    XCHttpConnectionLoop::Settings settings;
    settings.readTimeoutMs = m_readTimeoutMs;
    settings.overdueMs = m_overdueMs;
    settings.workerCount = m_connectionLimit;
    settings.openLimit = m_openLimit;
    // The loop gathers every body a service would read; a longer one is
    // refused unread by the service.
    settings.bodyLimit = XCProcessHttpRequest::kMaxBodyLength;
    struct rlimit files;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(settings.openLimit) + kReservedDescriptors > files.rlim_cur) {
        const rlim_t bounded = files.rlim_cur > 2 * kReservedDescriptors
                                   ? files.rlim_cur - kReservedDescriptors
                                   : files.rlim_cur / 2;
        settings.openLimit = bounded > 0 ? static_cast<int>(bounded) : 1;
    }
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
    std::shared_ptr<Listener>* holder = new std::shared_ptr<Listener>(listener);
    if (!startThread(runSharedObject<XCHttpServer::Listener>, holder)) {
        delete holder;
        listener->closeSocket();
        listener->state.store(STOPPED);
        logMessage(LogErr, L"HTTP server: the listener thread could not be created");
        return false;
    }
    if (!waitWhileState(listener->state, STARTING, kListenerWaitMs)) {
        // The thread has not come to run: it ends as soon as it does.
        int expected = STARTING;
        if (listener->state.compare_exchange_strong(expected, STOP_REQUESTED)) {
            logMessage(LogErr, L"HTTP server: the listener thread did not start in time");
            setListener(nullptr);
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
    if (!waitWhileState(listener->state, STOP_REQUESTED, kListenerWaitMs)) {
        expected = STOP_REQUESTED;
        if (listener->state.compare_exchange_strong(expected, ORPHANED)) {
            // The listener still uses its workers; it ends them itself.
            logMessage(LogErr, L"HTTP server: the listener did not stop within %u ms", kListenerWaitMs);
            setListener(nullptr);
            return;
        }
    }
    listener->deleteWorkers();
}

int callRequestCallback(XCSocket& socket, XCHttpRequestHeader& head) {
    const XCHttpRequestCallback callback = g_callback.load();
    return callback ? callback(socket, head) : 0;
}

XCHttpServerWorkerLoan::XCHttpServerWorkerLoan(int port) : m_worker(nullptr) {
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
        m_worker = new XCHttpServerConnection(found->loop);
        ++g_workerLoans;
    } catch (const std::exception& e) {
        logException(L"a lent connection worker could not be made", &e);
    } catch (...) {
        logException(L"a lent connection worker could not be made", nullptr);
    }
}

XCHttpServerWorkerLoan::~XCHttpServerWorkerLoan() {
    if (!m_worker)
        return;
    m_worker->retire();
    delete m_worker;
    --g_workerLoans;
}

int XCHttpServerWorkerLoan::activeCount() {
    return g_workerLoans.load();
}
