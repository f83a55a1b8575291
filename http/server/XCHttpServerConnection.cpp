#include "http/server/XCHttpServerConnection.h"

#include "foundation/sys/CSemaphore.h"
#include "foundation/sys/XCWorkerControl.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/server/XCHttpServer.h"
#include "http/server/SharedThread.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

// How long the constructor waits for the thread to run.
const uint32_t kStartWaitMs = 5000;
// The idle worker looks at its stop request at least this often.
const uint32_t kIdleWaitMs = 1000;

} // namespace

struct XCHttpServerConnection::Core {
    explicit Core(int readTimeout) : wake(0, 1), readTimeoutMs(readTimeout) {}

    CSemaphore wake;
    XCWorkerControl control;
    // Guards the descriptor of `socket` between the worker's thread (which
    // takes and closes it) and the listener (which assigns it and may shut
    // it down). Reads and sends of the exchange run without the lock.
    std::mutex socketMutex;
    XCSocket socket;
    std::atomic<bool> busy{false};
    std::atomic<uint64_t> startMs{0};
    const int readTimeoutMs;
    char head[kHeadBufferSize];
    int headLength = 0;

    void run();
    void serveConnection();
    bool readHead();
    void releaseConnection();
    void abortExchange();
};

void XCHttpServerConnection::Core::abortExchange() {
    std::lock_guard<std::mutex> guard(socketMutex);
    socket.shutdownBoth();
}

void XCHttpServerConnection::Core::releaseConnection() {
    XCSocket connection;
    {
        std::lock_guard<std::mutex> guard(socketMutex);
        connection = std::move(socket);
    }
    connection.close();
}

// Reads one head: up to and including its blank line, never further, so
// that the body stays for the request's handler. The waiting bytes are
// looked at first and only those up to the blank line are taken.
bool XCHttpServerConnection::Core::readHead() {
    headLength = 0;
    while (headLength < kHeadBufferSize) {
        const int seen = socket.peek(head + headLength, kHeadBufferSize - headLength, readTimeoutMs);
        if (seen <= 0)
            return false;
        const int from = headLength >= 3 ? headLength - 3 : 0;
        int take = seen;
        bool complete = false;
        for (int i = from; i + 4 <= headLength + seen; ++i) {
            if (std::memcmp(head + i, "\r\n\r\n", 4) == 0) {
                take = i + 4 - headLength;
                complete = true;
                break;
            }
        }
        int got = 0;
        while (got < take) {
            const int n = socket.receive(head + headLength + got, take - got, readTimeoutMs);
            if (n <= 0)
                return false;
            got += n;
        }
        headLength += take;
        if (complete)
            return true;
    }
    return false;
}

void XCHttpServerConnection::Core::serveConnection() {
    socket.setSendTimeout(readTimeoutMs);
    socket.setNoDelay();
    while (!control.stopRequested()) {
        if (!readHead())
            return;
        XCHttpRequestHeader request;
        if (!request.parse(head, headLength))
            return;
        startMs.store(XCClock::monotonicMs());
        const uint64_t mark = socket.getReceivedCount();
        if (callRequestCallback(socket, request) == 0)
            return;
        // The next head may only be read where this request's body ends:
        // a body left unread (or read beyond) would be taken for a request.
        // Heads of other methods are not read as far as their length.
        const uint64_t consumed = socket.getReceivedCount() - mark;
        if (request.getMethod() == XCHttpRequestHeader::MethodOther || request.isBodyLengthUnknown() ||
            consumed != request.getContentLength())
            return;
    }
}

void XCHttpServerConnection::Core::run() {
    if (!control.markRunning()) {
        control.markStopped();
        return;
    }
    for (;;) {
        try {
            busy.store(false);
            bool woken = false;
            while (!woken && !control.stopRequested())
                woken = wake.lock(kIdleWaitMs) != 0;
            if (control.stopRequested())
                break;
            serveConnection();
        } catch (const std::exception& e) {
            XCWString text;
            utf8ToWide(text, XCString(e.what()));
            logMessage(LogErr, L"HTTP worker: exception while serving a request: %ls", text.data());
        } catch (...) {
            logMessage(LogErr, L"HTTP worker: unknown exception while serving a request");
        }
        try {
            releaseConnection();
        } catch (...) {
            logMessage(LogErr, L"HTTP worker: exception while closing a connection");
        }
    }
    releaseConnection();
    busy.store(false);
    control.markStopped();
}

XCHttpServerConnection::XCHttpServerConnection(int readTimeoutMs) : m_core(new Core(readTimeoutMs)) {
    std::shared_ptr<Core>* holder = new std::shared_ptr<Core>(m_core);
    const XCWorkerControl::StartResult result =
        m_core->control.start(runSharedObject<XCHttpServerConnection::Core>, holder, kStartWaitMs);
    if (result == XCWorkerControl::THREAD_NOT_CREATED) {
        delete holder;
        logMessage(LogErr, L"HTTP worker: the thread could not be created");
    } else if (result == XCWorkerControl::START_TIMED_OUT) {
        logMessage(LogErr, L"HTTP worker: the thread did not start in time");
    }
}

XCHttpServerConnection::~XCHttpServerConnection() {
    if (!m_stopAsked && !stop(kStopWaitMs))
        logMessage(LogErr, L"HTTP worker: still inside a request after %u ms; it ends on its own",
                   kStopWaitMs);
}

bool XCHttpServerConnection::stop(uint32_t waitMs) {
    Core& core = *m_core;
    m_stopAsked = true;
    if (!core.control.requestStop())
        return core.control.waitStopped(0);
    core.abortExchange();
    core.wake.unlock();
    return core.control.waitStopped(waitMs);
}

void XCHttpServerConnection::assignSocket(XCSocket&& socket) {
    Core& core = *m_core;
    {
        std::lock_guard<std::mutex> guard(core.socketMutex);
        core.socket = std::move(socket);
    }
    core.busy.store(true);
    core.startMs.store(XCClock::monotonicMs());
    core.wake.unlock();
}

void XCHttpServerConnection::closeSocket() {
    m_core->abortExchange();
}

bool XCHttpServerConnection::isRunning() const {
    return m_core->control.state() == XCWorkerControl::RUNNING;
}

bool XCHttpServerConnection::isBusy() const {
    return m_core->busy.load();
}

uint64_t XCHttpServerConnection::getStartTimeMs() const {
    return m_core->startMs.load();
}

int XCHttpServerConnection::getState() const {
    return m_core->control.state();
}
