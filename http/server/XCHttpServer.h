#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/XCStringT.h"

class XCSocket;
class XCHttpRequestHeader;

// The request callback: answers the request on the worker's socket and
// returns non-zero when the connection may carry a further request.
typedef int (*XCHttpRequestCallback)(XCSocket& socket, XCHttpRequestHeader& head);
// Whether a head asks for an answer whose length the request chooses
// (answerMayBeLong): at most half of the workers make such answers at once.
typedef bool (*XCHttpLongAnswerTest)(const XCHttpRequestHeader& head);
// Whether a head's answer calls the server back over the loop-back interface
// (answerIsForwarded): such forwards take the places of long answers, so
// that the workers lent to them stay within half of the pool.
typedef bool (*XCHttpForwardTest)(const XCHttpRequestHeader& head);

// The daemon's HTTP/1.1 server: one listener thread runs the connection
// loop, which accepts TCP connections and reads their request heads without
// blocking; each complete head goes to one of a fixed pool of connection
// workers, which passes it to the one request callback and gives the
// connection back to the loop after the answer. A connection waiting for a
// head, or kept between requests, holds no worker. A request whose Digest
// login held (XCHttpRequestHeader::AnswerUseFirst once the callback
// returns) frees its connection from its address's share.
//
// The callback and the banner (the value of every answer's Server line,
// "XCHttpServer 1.0" until configured) are process-wide.
//
// State word: 4 stopped (after construction), 1 starting, 2 running, 3 stop
// requested. Every start makes a fresh pool of workers; stop ends the
// listener and every worker (lent ones included) and joins their threads
// before it returns. A worker still inside a request when the stop's wait
// runs out is reported, and waited for.
class XCHttpServer {
public:
    enum State { STARTING = 1, RUNNING = 2, STOP_REQUESTED = 3, STOPPED = 4 };

    // How long a connection may stay silent while its head or its body is
    // read by the connection loop, and how long a client may take nothing
    // of its answer.
    static const int kReadTimeoutMs = 60000;
    // Connections open at once at most; past the open limit one the
    // connection loop holds without a worker is closed for a new one, the
    // one silent longest first (XCHttpConnectionLoop). The open limit
    // follows the process's descriptor limit (descriptorBudget), which the
    // daemon raises to what the system allows at its start. One peer
    // address holds at most a quarter of it (at least 16) while no login
    // has held on them.
    static const int kDefaultOpenLimit = 4096;

    // What the process's descriptor limit leaves the server: an eighth of
    // it, and at least 64, is kept for everything else (the stores' files,
    // the lines, the chains' connections, a reload's files), and of the
    // rest every open connection and every file of an answer's unsent rest
    // (XCSocket::boundUnsentFiles) takes one; the connections take at most
    // two thirds of it, and at most the open limit asked for, the files
    // what they leave. A limit of RLIM_INFINITY bounds neither.
    struct DescriptorBudget {
        int openLimit;
        int unsentFiles;
    };
    static DescriptorBudget descriptorBudget(uint64_t descriptorLimit, int openLimit);
    // How long one exchange may last before its worker loses the connection.
    static const int kOverdueMs = 1801000;

    XCHttpServer();
    ~XCHttpServer();
    XCHttpServer(const XCHttpServer&) = delete;
    XCHttpServer& operator=(const XCHttpServer&) = delete;

    // Stores the callback and the banner process-wide, and the port and the
    // number of workers in the server. Called before every start.
    void configure(XCHttpRequestCallback callback, const char* banner, int port, int connectionLimit);

    // Shorter time-outs than the defaults above (tests); before start.
    void setTimeouts(int readTimeoutMs, int overdueMs);
    // Another open-connection limit than kDefaultOpenLimit; before start.
    void setOpenConnectionLimit(int limit);
    // Fewer bytes than XCSocket::kUnsentFilesLimit for the files of unsent
    // rests of every connection (tests: a nearly full folder); before start.
    void setUnsentFileBytes(uint64_t bytes);
    // The test of heads that ask for long answers (null: none does); before
    // start.
    void setLongAnswerTest(XCHttpLongAnswerTest test) { m_longAnswerTest = test; }
    // The test of heads that forward (null: none does); before start.
    void setForwardTest(XCHttpForwardTest test) { m_forwardTest = test; }
    // Tests: a call on the connection loop's thread each time it is about
    // to make room for a new connection past a limit (null: none); before
    // start.
    void setBeforeMakingRoom(void (*hook)()) { m_beforeMakingRoom = hook; }
    // Connections open right now (waiting for a head, queued or answered).
    int getOpenConnectionCount() const;
    // Every worker was busy when a head came, and the pool has not been calm
    // since (the state the two pool messages report).
    bool isWorkerPoolFull() const;
    // Connections the workers have answered and given back that the loop
    // has not taken in yet.
    int getGivenBackWaitingCount() const;
    // Heads waiting in the connection loop's queue, for a worker or for a
    // place of long answers.
    int getQueuedHeadCount() const;
    // Bytes of the body budget the request bodies hold now (being gathered,
    // or whole until their requests end).
    size_t getBodyBytesHeld() const;

    // Listens on the address (network byte order) and the port; port 0 takes
    // a port the system chooses, which getPort then gives. Threaded, the
    // listener runs in a thread of its own and start returns once it runs;
    // otherwise the listener runs in the caller until stopped. True at once
    // when already running; false when the port cannot be used or the thread
    // cannot be made.
    bool start(uint32_t addressNetworkOrder, bool threaded);
    // Why the last start gave false: the errno of the socket call that
    // failed (EADDRINUSE for a port another socket holds, EACCES for a
    // port this process may not use, ...), 0 when it failed for another
    // reason or the last start succeeded.
    int getStartError() const { return m_startError.load(); }

    // The listener loop, as start runs it.
    int run();

    // Ends the listener and the workers; nothing unless running.
    void stop();

    int getPort() const { return m_port; }
    int getConnectionLimit() const { return m_connectionLimit; }
    int getState() const;

    // The process-wide banner.
    static XCString getBanner();

    struct Listener;

private:
    std::shared_ptr<Listener> currentListener() const;
    void setListener(const std::shared_ptr<Listener>& listener);
    // Waits until the listener has left its loop (reported at every bound)
    // and joins its thread.
    void endListener(Listener& listener);

    // The listener of the current start. An unthreaded start sets it in
    // its own thread while others ask the state or stop: it is read and
    // replaced under m_listenerMutex, and each caller works on its copy.
    mutable std::mutex m_listenerMutex;
    std::shared_ptr<Listener> m_listener;
    // The listener thread of a threaded start; declared after m_listener,
    // so that it is joined before the listener it uses can go.
    JoinedThread m_listenerThread;
    int m_port;
    int m_connectionLimit;
    int m_openLimit;
    // 0: the loop's own.
    // 0: XCSocket::kUnsentFilesLimit.
    uint64_t m_unsentFileBytes = 0;
    XCHttpLongAnswerTest m_longAnswerTest = nullptr;
    XCHttpForwardTest m_forwardTest = nullptr;
    void (*m_beforeMakingRoom)() = nullptr;
    int m_readTimeoutMs;
    int m_overdueMs;
    std::atomic<int> m_startError{0};
};

// One more connection worker for the server listening on a port, for as
// long as the object lives. A worker that waits for an answer of its own
// server (a loop-back call) holds one: the inner request then always finds
// a worker, however many workers wait so, and the pool cannot lock itself
// up. The loans stay bounded by what makes them: a forward holds a place of
// long answers (at most half of the pool at once, XCHttpConnectionLoop), a
// parked answer counts within XCParkedAnswer::limitFor. Nothing when no
// server of this process listens on the port. The extra worker belongs to
// the server: when the loan ends it finishes the request it may be serving
// and then ends, and the server joins it (at the latest at its stop, which
// ends that request).
class XCHttpServerWorkerLoan {
public:
    explicit XCHttpServerWorkerLoan(int port);
    ~XCHttpServerWorkerLoan();
    XCHttpServerWorkerLoan(const XCHttpServerWorkerLoan&) = delete;
    XCHttpServerWorkerLoan& operator=(const XCHttpServerWorkerLoan&) = delete;

    // A worker was added.
    bool isActive() const { return m_serial != 0; }
    // Loans held right now in the process.
    static int activeCount();

private:
    std::weak_ptr<XCHttpServer::Listener> m_listener;
    // The lent worker's number in its server; 0 when none was added.
    uint64_t m_serial;
};

// Calls the installed callback; 0 (close the connection) when none is.
int callRequestCallback(XCSocket& socket, XCHttpRequestHeader& head);
