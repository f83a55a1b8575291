#pragma once

#include <atomic>

#include "drivers/lines/XCConnectionEthBase.h"

// A TCP client endpoint.
//
// The connect is bounded by a time limit (connectTimeoutMs) so that a line's
// thread never hangs on an unreachable peer, and waits in short slices so
// that an interruption (a stop of the line) ends it at once.
class XCConnectionTCP : public XCConnectionEthBase {
public:
    XCConnectionTCP();
    ~XCConnectionTCP() override;

    int isOpen() const override;
    int open() override;
    // Shuts the sending side down, waits at most 5 ms for readability, closes.
    void close() override;
    int write(const uint8_t* bytes, int length) override;
    // The wanted count is ignored. A closed or failed peer reads as nothing
    // received; from then on waitReadable sleeps its time instead of
    // reporting the end again.
    int read(uint8_t* buffer, int bufferSize, int wanted) override;
    int waitReadable(int timeoutMs) override;
    void flush() override;
    // 1 while the socket has its peer: a peer that has closed its side (an
    // end of stream waiting with nothing before it) counts as gone, so the
    // line reconnects before its next request.
    int isPeerConnected() const override;
    // The peer check and the flush in one look: receives without waiting
    // until the socket has nothing left (peer there) or shows its end.
    int prepareForRequest(bool dropReceived) override;

    void setInterrupted(bool interrupted) override;

    static void setConnectTimeoutMs(int ms);
    static int connectTimeoutMs();

private:
    // Takes queued bytes without waiting: the count, 0 when nothing is
    // queued, -1 at the end of the stream or on a failed socket.
    int receiveQueued(uint8_t* buffer, int bufferSize, int flags) const;

    int m_fd;
    // The stream ended or failed under a read: nothing more will come on
    // this connection until it is opened again.
    bool m_atEnd = false;
    std::atomic<bool> m_interrupted{false};
};
