#include "http/server/XCHttpServerConnection.h"

#include "foundation/sys/XCWorkerControl.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "http/server/XCHttpConnectionLoop.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCParkedAnswer.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCSocket.h"
#include "platform/XCClock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

// How long the constructor waits for the thread to run.
const uint32_t kStartWaitMs = 5000;
// The longest an idle worker waits for a connection before it looks at its
// stop request again. A stop wakes it at once (wakeWorkers), so this only
// bounds the wait; a short one would wake every idle worker for nothing.
const uint32_t kIdleWaitMs = 60000;
// A head kept after its request larger than this gives its memory back.
const size_t kKeptHeadCapacity = 2048;

} // namespace

struct XCHttpServerConnection::Core {
    explicit Core(const std::shared_ptr<XCHttpConnectionLoop>& l)
        : loop(l), lingerBreak(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), lingerPlace(l->takeLingerPlace()) {}
    ~Core() {
        if (lingerBreak >= 0)
            ::close(lingerBreak);
    }

    const std::shared_ptr<XCHttpConnectionLoop> loop;
    // Readable when the loop wants this worker to stop lingering.
    const int lingerBreak;
    const int lingerPlace;
    XCWorkerControl control;
    // The connection being served; guarded so that stop can end its
    // exchange while the worker may be giving it back.
    std::mutex currentMutex;
    XCHttpClientConnection* current = nullptr;
    std::atomic<bool> busy{false};
    // Set by stop (not by retire): the exchange is ended and the connection
    // closed. A retiring worker gives a kept connection back to the loop.
    std::atomic<bool> stopping{false};
    char head[kHeadBufferSize];

    void run();
    bool serveConnection(XCHttpClientConnection& connection);
    bool takeWaitingHead(XCHttpClientConnection& connection);
    void setCurrent(XCHttpClientConnection* connection);
    void abortExchange();
};

void XCHttpServerConnection::Core::setCurrent(XCHttpClientConnection* connection) {
    std::lock_guard<std::mutex> guard(currentMutex);
    current = connection;
}

void XCHttpServerConnection::Core::abortExchange() {
    std::lock_guard<std::mutex> guard(currentMutex);
    if (current) {
        std::lock_guard<std::mutex> socketGuard(current->socketMutex);
        current->socket.shutdownBoth();
    }
}

// A further head that comes whole within kNextHeadWaitMs of the answer is
// taken by the worker itself: a client sending its requests one behind the
// other is served without the round through the loop (two thread hand-overs
// a request, which cost a tenth and more of the throughput on a busy
// machine). Meanwhile the worker counts as free: when a head of another
// connection needs it, the loop breaks the wait. Anything less than a whole
// head (nothing, or part of one) stays in the socket for the loop.
bool XCHttpServerConnection::Core::takeWaitingHead(XCHttpClientConnection& connection) {
    if (lingerBreak < 0 || lingerPlace < 0)
        return false;
    struct pollfd ready[2];
    ready[0].fd = connection.socket.getHandle();
    ready[0].events = POLLIN;
    ready[0].revents = 0;
    ready[1].fd = lingerBreak;
    ready[1].events = POLLIN;
    ready[1].revents = 0;
    if (!loop->beginLinger(lingerPlace, lingerBreak))
        return false;
    int n;
    do {
        n = ::poll(ready, 2, kNextHeadWaitMs);
    } while (n < 0 && errno == EINTR);
    loop->endLinger(lingerPlace);
    if ((ready[1].revents & POLLIN) != 0) {
        uint64_t count;
        const ssize_t got = ::read(lingerBreak, &count, sizeof count);
        (void)got;
    }
    // Nothing came, or another head waits for a worker.
    if (n <= 0 || (ready[1].revents & POLLIN) != 0 || ready[0].revents == 0)
        return false;
    ssize_t peeked;
    do {
        peeked = ::recv(ready[0].fd, head, kHeadBufferSize, MSG_PEEK | MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (peeked < 0 && errno == EINTR);
    if (peeked < 4)
        return false;
    const int seen = static_cast<int>(peeked);
    for (int i = 0; i + 4 <= seen; ++i) {
        if (std::memcmp(head + i, "\r\n\r\n", 4) == 0) {
            const int length = i + 4;
            // A request with a body goes to the loop, which gathers the body
            // without holding a worker while it comes.
            XCHttpRequestHeader next;
            if (next.parse(head, length) &&
                (next.getContentLength() > 0 || next.isBodyLengthUnknown() || next.hasInvalidBodyLength()))
                return false;
            // A long answer waits for its place in the loop's queue.
            if (!loop->mayAnswerInPlace(&connection, head, static_cast<size_t>(length)))
                return false;
            int got = 0;
            while (got < length) {
                const int n = connection.socket.receive(head + got, length - got, 0);
                if (n <= 0)
                    return false;
                got += n;
            }
            connection.head.assign(head, static_cast<size_t>(length));
            return true;
        }
    }
    return false;
}

// Serves the requests of one connection; true when the connection stays
// open for a further request, or goes back to the loop with the rest of an
// answer its client has not taken yet.
bool XCHttpServerConnection::Core::serveConnection(XCHttpClientConnection& connection) {
    XCSocket& socket = connection.socket;
    for (int served = 0;;) {
        XCHttpRequestHeader request;
        const bool parsed =
            request.parse(connection.head.data(), static_cast<int32_t>(connection.head.size()));
        if (connection.head.capacity() > kKeptHeadCapacity)
            std::string().swap(connection.head);
        else
            connection.head.clear();
        if (!parsed)
            return false; // never answered
        if (!request.isHttp10())
            socket.setClientFraming(request.wantsClose() ? XCSocket::ClientHttp11Close
                                                         : XCSocket::ClientHttp11);
        else
            socket.setClientFraming(request.wantsClose() ? XCSocket::ClientHttp10
                                                         : XCSocket::ClientHttp10KeepAlive);
        if (request.hasInvalidBodyLength()) {
            // Where the body ends cannot be told: it is refused, saying why,
            // and nothing behind the head is ever read as a request.
            XCHttpResponse response(socket);
            response.writeErrorAnswer(400,
                                      XCString("The request head does not tell where its body ends: a "
                                               "Content-Length that is not one number, one beside a "
                                               "Transfer-Encoding, a blank before a colon or a folded line"));
            response.finish();
            return false;
        }
        connection.exchangeStartMs.store(XCClock::monotonicMs());
        const uint64_t mark = socket.getReceivedCount();
        // The answer said the connection ends (asked by the client, an
        // HTTP/1.0 body without length, a refused head): it ends, whatever
        // the callback returns.
        int result;
        {
            // An answer that has to wait for its client waits outside the
            // pool.
            // A long answer waits for its room in the budget of answers
            // in flight once its login has held.
            XCParkedAnswer parking(*loop, connection, request);
            socket.setClientWait(&parking);
            result = callRequestCallback(socket, request);
            socket.setClientWait(nullptr);
        }
        // Its answer was taken as a first use only for a Digest login whose
        // password held.
        if (request.getAnswerUse() == XCHttpRequestHeader::AnswerUseFirst)
            connection.loggedIn = true;
        // The next head may only be read where this request's body ends:
        // a body left unread (or read beyond) would be taken for a request.
        // Heads of other methods are not read as far as their length.
        const uint64_t consumed = socket.getReceivedCount() - mark;
        const bool goesOn = result != 0 && !socket.closesAfterAnswer() && !request.wantsClose() &&
                            request.getMethod() != XCHttpRequestHeader::MethodOther &&
                            !request.isBodyLengthUnknown() && consumed == request.getContentLength();
        if (socket.hasDeferredSends()) {
            // An answer held back for its pause: the loop sends it when the
            // pause is over, and this worker is free at once.
            uint64_t dueMs = 0;
            connection.pausedAnswer = socket.takeDeferredSends(dueMs);
            connection.pausedUntilMs = dueMs != 0 ? dueMs : 1;
            connection.pausedKeep = goesOn && !connection.aborted.load() && !stopping.load();
            return true;
        }
        if (socket.getUnsentCount() > 0) {
            // The client has not taken the whole answer: the loop sends the
            // rest as it reads, and this worker is free at once. Nothing
            // behind the request is read before the rest is out.
            connection.sendKeep = goesOn && !connection.aborted.load() && !stopping.load();
            return true;
        }
        if (!goesOn)
            return false;
        if (connection.aborted.load() || stopping.load())
            return false;
        // A retiring worker hands the kept connection back to the loop,
        // which serves its next request (maybe sent already) with another
        // worker: the client was not told that the connection ends.
        if (control.stopRequested())
            return true;
        // A long answer's place goes back before the wait for a further
        // head: held through the wait, each place served one long answer a
        // wait, and a flood of refused long heads (no login) kept every
        // user's status trees and records waiting behind it.
        loop->leaveLongPlaceOf(&connection);
        if ((++served >= kRequestsInARow && loop->hasQueuedHeads()) || !takeWaitingHead(connection))
            return true;
    }
}

void XCHttpServerConnection::Core::run() {
    if (!control.markRunning()) {
        control.markStopped();
        return;
    }
    for (;;) {
        const uint64_t generation = loop->wakeGeneration();
        if (control.stopRequested())
            break;
        XCHttpClientConnection* connection = loop->take(kIdleWaitMs, generation);
        if (!connection)
            continue;
        busy.store(true);
        setCurrent(connection);
        bool keep = false;
        try {
            keep = serveConnection(*connection);
        } catch (const std::exception& e) {
            XCWString text;
            utf8ToWide(text, XCString(e.what()));
            logMessage(LogErr, L"HTTP worker: exception while serving a request: %ls", text.data());
        } catch (...) {
            logMessage(LogErr, L"HTTP worker: unknown exception while serving a request");
        }
        setCurrent(nullptr);
        if (!keep && connection->socket.getUnsentCount() > 0 && !stopping.load()) {
            // An answer that ends the connection and was not all taken: the
            // loop sends the rest, then closes.
            connection->sendKeep = false;
            keep = true;
        }
        if (!keep) {
            // The answer may still be on its way: the graceful close runs
            // here, on the worker, rather than in the loop.
            XCSocket closing;
            {
                std::lock_guard<std::mutex> guard(connection->socketMutex);
                closing = std::move(connection->socket);
            }
            try {
                closing.close();
            } catch (...) {
                logMessage(LogErr, L"HTTP worker: exception while closing a connection");
            }
        }
        loop->giveBack(connection, keep);
        busy.store(false);
    }
    control.markStopped();
}

void* XCHttpServerConnection::threadMain(void* core) {
    Core& c = *static_cast<Core*>(core);
    try {
        c.run();
    } catch (...) {
        // run catches what a request throws; anything else ends the worker
        // in order.
        logMessage(LogErr, L"HTTP worker: unexpected exception; the worker ends");
        c.busy.store(false);
        c.control.markStopped();
    }
    return nullptr;
}

XCHttpServerConnection::XCHttpServerConnection(const std::shared_ptr<XCHttpConnectionLoop>& loop)
    : m_core(new Core(loop)) {
    const XCWorkerControl::StartResult result =
        m_core->control.start(&threadMain, m_core.get(), kStartWaitMs);
    if (result == XCWorkerControl::THREAD_NOT_CREATED)
        logMessage(LogErr, L"HTTP worker: the thread could not be created");
    else if (result == XCWorkerControl::START_TIMED_OUT)
        logMessage(LogErr, L"HTTP worker: the thread did not start in time");
}

XCHttpServerConnection::~XCHttpServerConnection() {
    // A retired worker still serving its request is stopped like any other.
    if (!hasEnded() && !stop(kStopWaitMs))
        logMessage(LogErr, L"HTTP worker: still inside a request after %u ms; waiting for it", kStopWaitMs);
    m_core->control.join(L"HTTP worker");
}

bool XCHttpServerConnection::stop(uint32_t waitMs) {
    Core& core = *m_core;
    core.stopping.store(true);
    // A retired worker's stop was asked already: its exchange still ends.
    core.control.requestStop();
    core.abortExchange();
    core.loop->wakeWorkers();
    return core.control.waitStopped(waitMs);
}

void XCHttpServerConnection::retire() {
    if (m_core->control.requestStop())
        m_core->loop->wakeWorkers();
}

bool XCHttpServerConnection::hasEnded() const {
    const int state = m_core->control.state();
    return state == XCWorkerControl::STOPPED || state == XCWorkerControl::IDLE;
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

int XCHttpServerConnection::getState() const {
    return m_core->control.state();
}
