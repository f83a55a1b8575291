#pragma once

#include <vector>

#include "drivers/lines/XCConnectionEthBase.h"

// A datagram endpoint towards one peer.
//
// The socket is connected to the peer after it is bound, so datagrams from
// any other sender are dropped by the system and never taken as answers.
class XCConnectionUDP : public XCConnectionEthBase {
public:
    XCConnectionUDP();
    ~XCConnectionUDP() override;

    int isOpen() const override;
    int open() override;
    void close() override;
    int write(const uint8_t* bytes, int length) override;
    // One datagram, or of one longer than bufferSize the next bufferSize
    // bytes: the rest is kept and given by the next reads, before any other
    // datagram. The wanted count is ignored.
    int read(uint8_t* buffer, int bufferSize, int wanted) override;
    int waitReadable(int timeoutMs) override;
    void flush() override;
    int isPeerConnected() const override { return 1; }
    // Nothing to re-establish.
    void reconnect() override {}

private:
    // Hands out up to bufferSize bytes of the kept rest of a datagram.
    int readHeld(uint8_t* buffer, int bufferSize);

    int m_fd;
    // The part of the last datagram that its reader's buffer did not take.
    std::vector<uint8_t> m_held;
    size_t m_heldAt = 0;
};
