#pragma once

#include <cstdint>

class XmlNode;

// A byte endpoint under a communication line: opened, closed, written to and
// polled for received bytes, without any knowledge of frames.
//
// A connection is used only by the thread that holds its line's turn, so it
// has no lock; setInterrupted alone comes from another thread. No operation
// throws or logs: failures are results (0 from open and write, -1 from
// read).
class XCConnection {
public:
    virtual ~XCConnection() {}

    // Reads and writes the connection's keys inside the line's element.
    virtual int loadConfig(const XmlNode* element) { return 1; }
    virtual int saveConfig(XmlNode* element) const { return 1; }
    // Serial lines only: speed code, data bits, parity, stop bits.
    virtual void setLineParameters(int speedCode, int dataBits, int parity, int stopBits) {}
    // 1 when the keys in the element name this same endpoint.
    virtual int matchesConfig(const XmlNode* element) const = 0;

    virtual int isOpen() const = 0;
    virtual int open() = 0;
    virtual void close() = 0;
    // 1 only when open and every byte was handed to the system in one call.
    virtual int write(const uint8_t* bytes, int length) = 0;
    // -1 when not open or on a failed call; 0 when nothing is there yet;
    // otherwise the number of bytes placed in the buffer.
    virtual int read(uint8_t* buffer, int bufferSize, int wanted) = 0;
    // Blocks at most timeoutMs until bytes can be read: 1 when some can
    // (or read has something to take off, such as an empty datagram), 0 when
    // the time passed without any, -1 when not open. An endpoint that
    // reports readiness with nothing to read (a closed peer) sleeps the time
    // instead, so a receive loop never spins on it.
    virtual int waitReadable(int timeoutMs) = 0;
    // Drops whatever was received and not read.
    virtual void flush() = 0;
    virtual int isPeerConnected() const = 0;
    // Before a request: 1 while the peer is there (isPeerConnected), and
    // with dropReceived whatever was received and not read is dropped
    // (flush). An endpoint that can tell both in one look at its socket does
    // so; the rest ask the two in turn.
    virtual int prepareForRequest(bool dropReceived) {
        const int connected = isPeerConnected();
        if (connected && dropReceived)
            flush();
        return connected;
    }
    // Before a request: prepareForRequest, and a connection whose peer is
    // gone opened again (and, with dropReceived, flushed). 1 when open.
    int openForRequest(bool dropReceived) {
        if (!prepareForRequest(dropReceived)) {
            reconnect();
            if (dropReceived && isOpen())
                flush();
        }
        return isOpen();
    }
    virtual void reconnect() = 0;
    // From any thread. True: a connect in progress gives up at once and
    // every later open fails without trying, so a stopping line's thread is
    // not held by a peer that does not accept; false lets it connect again.
    // Nothing for endpoints that open without waiting.
    virtual void setInterrupted(bool interrupted) {}
};
