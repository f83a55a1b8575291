#pragma once

#include <cstdint>
#include <memory>

class XCSocket;

// One connection worker of the HTTP server: a thread of its own that waits
// for a connection, reads request heads from it (at most 8192 bytes each,
// never a byte of a body), hands each to the request callback and keeps the
// connection for a further request while the callback says so and the body
// of the request was consumed exactly.
//
// The worker's state lives in a part shared with its thread, so that a
// worker whose thread is still inside a request when the owner gives up
// waiting for it can be let go: the thread ends and frees it later.
class XCHttpServerConnection {
public:
    // Starts the worker's thread and waits, bounded, until it runs. When the
    // thread cannot be made the worker never serves (isRunning is false).
    XCHttpServerConnection(int readTimeoutMs);
    // Stops the worker (see stop, waiting at most kStopWaitMs) unless it was
    // stopped before, and lets it go.
    ~XCHttpServerConnection();
    XCHttpServerConnection(const XCHttpServerConnection&) = delete;
    XCHttpServerConnection& operator=(const XCHttpServerConnection&) = delete;

    // Hands an accepted connection to the free worker: busy, start time now,
    // then the worker is woken.
    void assignSocket(XCSocket&& socket);

    // Ends the current exchange: the connection is shut down, so that the
    // worker's reads and sends fail at once; the worker's own thread closes
    // it and becomes free.
    void closeSocket();

    // Asks the thread to stop, ends the current exchange and waits at most
    // waitMs for the thread to end; true when it has.
    bool stop(uint32_t waitMs);

    bool isRunning() const;
    bool isBusy() const;
    // The monotonic time (ms) of the assignment or of the last parsed head.
    uint64_t getStartTimeMs() const;
    // 1 starting, 2 running, 3 stop requested, 4 stopped.
    int getState() const;

    // Longest head read.
    static const int kHeadBufferSize = 8192;
    // How long the destructor waits for a worker inside a request.
    static const uint32_t kStopWaitMs = 30000;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
    bool m_stopAsked = false;
};
