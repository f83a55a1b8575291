#pragma once

#include <cstdint>
#include <memory>

class XCHttpConnectionLoop;

// One connection worker of the HTTP server: a thread of its own that takes
// the connections whose request head is complete from the server's
// connection loop, hands each head to the request callback and gives the
// connection back to the loop after the answer. A connection is kept for a
// further request while the callback says so and the body of the request
// was consumed exactly; a head that comes whole shortly after the answer is
// served at once, without the round through the loop, unless another
// connection needs the worker.
//
// The worker owns its thread and joins it before its state goes: a stop
// ends the current exchange (the connection is shut down) and waits,
// bounded and reported, for the thread; the destructor goes on waiting until
// the thread has ended.
class XCHttpServerConnection {
public:
    // Starts the worker's thread and waits, bounded, until it runs. When the
    // thread cannot be made the worker never serves (isRunning is false).
    explicit XCHttpServerConnection(const std::shared_ptr<XCHttpConnectionLoop>& loop);
    // Stops the worker (see stop, waiting at most kStopWaitMs, reported)
    // unless it was stopped before, and joins its thread however long it
    // still takes (reported at every bound).
    ~XCHttpServerConnection();
    XCHttpServerConnection(const XCHttpServerConnection&) = delete;
    XCHttpServerConnection& operator=(const XCHttpServerConnection&) = delete;

    // Ends the current exchange: the connection is shut down, so that the
    // worker's reads and sends fail at once; the worker then closes it.
    void closeSocket();

    // Asks the thread to stop, ends the current exchange and waits at most
    // waitMs for the thread to end; true when it has (it is then joined).
    bool stop(uint32_t waitMs);

    // Asks the thread to end once it has finished the request it may be
    // serving, without ending that exchange. The owner keeps the worker
    // until hasEnded, or stops it.
    void retire();
    // The thread has stopped (or never ran): the worker may be deleted
    // without a wait.
    bool hasEnded() const;

    bool isRunning() const;
    bool isBusy() const;
    // 1 starting, 2 running, 3 stop requested, 4 stopped.
    int getState() const;

    // Longest head read.
    static const int kHeadBufferSize = 8192;
    // How long the destructor waits for a worker inside a request.
    static const uint32_t kStopWaitMs = 30000;
    // Requests of one connection served one after the other before the
    // connection goes back to the loop while other heads wait for a worker,
    // so that one client sending without pause cannot keep a worker to
    // itself.
    static const int kRequestsInARow = 100;
    // How long the worker looks for the next head of the connection it has
    // just answered before it gives the connection back to the loop. The
    // worker counts as free meanwhile: a head that needs a worker ends the
    // wait at once.
    static const int kNextHeadWaitMs = 50;

    struct Core;

private:
    static void* threadMain(void* core);

    std::unique_ptr<Core> m_core;
};
