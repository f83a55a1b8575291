#include "http/server/XCHttpServer.h"

#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "http/server/XCHttpServerConnection.h"
#include "http/server/SharedThread.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace {

// How long start waits for the listener thread to run, and stop for it to
// leave its loop (it looks at least once a second).
const uint32_t kListenerWaitMs = 5000;
const int kAcceptWaitMs = 1000;
const uint32_t kNoWorkerPauseMs = 100;
// How long stop waits for the workers still inside a request.
const uint64_t kWorkersStopWaitMs = XCHttpServerConnection::kStopWaitMs;
// The listener's state after stop gave up waiting for it.
const int ORPHANED = 5;

std::atomic<XCHttpRequestCallback> g_callback{nullptr};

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

// What the listener thread shares with the server: made fresh by every
// start and kept alive by the thread as long as it runs.
struct XCHttpServer::Listener {
    std::atomic<int> state{STOPPED};
    std::mutex socketMutex; // the listening descriptor between stop and the loop
    XCSocket socket;
    std::vector<XCHttpServerConnection*> workers;
    int connectionLimit = 0;
    int readTimeoutMs = kReadTimeoutMs;
    int overdueMs = kOverdueMs;

    void run();
    void serveOnce();
    void deleteWorkers();
    void closeSocket() {
        std::lock_guard<std::mutex> guard(socketMutex);
        socket.close();
    }
};

void XCHttpServer::Listener::serveOnce() {
    const uint64_t now = XCClock::monotonicMs();
    XCHttpServerConnection* candidate = nullptr;
    for (XCHttpServerConnection* worker : workers) {
        if (!worker->isRunning())
            continue;
        if (!worker->isBusy()) {
            candidate = worker;
        } else if (now - worker->getStartTimeMs() >= static_cast<uint64_t>(overdueMs)) {
            // The overdue exchange is ended; the worker is handed a new
            // connection only once its own thread has let go of the old one.
            worker->closeSocket();
        }
    }
    if (candidate) {
        XCSocket client;
        if (client.accept(socket, kAcceptWaitMs))
            candidate->assignSocket(std::move(client));
    } else {
        warnW(L"HTTP SERVER: MAX CONNECTIONS REACHED (%d)\r\n", connectionLimit);
        XCClock::sleepMs(kNoWorkerPauseMs);
    }
}

void XCHttpServer::Listener::run() {
    int expected = STARTING;
    if (state.compare_exchange_strong(expected, RUNNING)) {
        for (int i = 0; i < connectionLimit && state.load() != STOP_REQUESTED; ++i) {
            try {
                workers.push_back(new XCHttpServerConnection(readTimeoutMs));
            } catch (const std::exception& e) {
                logException(L"a connection worker could not be made", &e);
            } catch (...) {
                logException(L"a connection worker could not be made", nullptr);
            }
        }
        while (state.load() != STOP_REQUESTED) {
            try {
                serveOnce();
            } catch (const std::exception& e) {
                logException(L"listener", &e);
                XCClock::sleepMs(kNoWorkerPauseMs);
            } catch (...) {
                logException(L"listener", nullptr);
                XCClock::sleepMs(kNoWorkerPauseMs);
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
    : m_port(80), m_connectionLimit(0), m_readTimeoutMs(kReadTimeoutMs), m_overdueMs(kOverdueMs) {}

XCHttpServer::~XCHttpServer() {
    stop();
    g_callback.store(nullptr);
    if (m_listener && m_listener->state.load() == STOPPED)
        m_listener->closeSocket();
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

int XCHttpServer::getState() const {
    return m_listener ? m_listener->state.load() : STOPPED;
}

XCString XCHttpServer::getBanner() {
    return XCHttpResponse::getBanner();
}

bool XCHttpServer::start(uint32_t addressNetworkOrder, bool threaded) {
    if (m_listener) {
        const int state = m_listener->state.load();
        if (state == RUNNING)
            return true;
        if (state != STOPPED)
            return false;
    }
    std::shared_ptr<Listener> listener(new Listener);
    listener->connectionLimit = m_connectionLimit;
    listener->readTimeoutMs = m_readTimeoutMs;
    listener->overdueMs = m_overdueMs;
    if (!listener->socket.listen(m_port, addressNetworkOrder, true))
        return false;
    if (m_port == 0) {
        const int chosen = listener->socket.getLocalPort();
        if (chosen <= 0)
            return false;
        m_port = chosen;
    }
    listener->state.store(STARTING);
    m_listener = listener;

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
            m_listener.reset();
            return false;
        }
    }
    return true;
}

int XCHttpServer::run() {
    const std::shared_ptr<Listener> listener = m_listener;
    if (listener)
        listener->run();
    return 0;
}

void XCHttpServer::stop() {
    const std::shared_ptr<Listener> listener = m_listener;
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
    if (!waitWhileState(listener->state, STOP_REQUESTED, kListenerWaitMs)) {
        expected = STOP_REQUESTED;
        if (listener->state.compare_exchange_strong(expected, ORPHANED)) {
            // The listener still uses its workers; it ends them itself.
            logMessage(LogErr, L"HTTP server: the listener did not stop within %u ms", kListenerWaitMs);
            m_listener.reset();
            return;
        }
    }
    listener->deleteWorkers();
}

int callRequestCallback(XCSocket& socket, XCHttpRequestHeader& head) {
    const XCHttpRequestCallback callback = g_callback.load();
    return callback ? callback(socket, head) : 0;
}
