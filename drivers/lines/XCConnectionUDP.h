#pragma once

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
    // One datagram of at most bufferSize bytes; the wanted count is ignored.
    int read(uint8_t* buffer, int bufferSize, int wanted) override;
    int waitReadable(int timeoutMs) override;
    void flush() override;
    int isPeerConnected() const override { return 1; }
    // Nothing to re-establish.
    void reconnect() override {}

private:
    int m_fd;
};
