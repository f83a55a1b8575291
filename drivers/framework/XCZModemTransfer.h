#pragma once

#include <cstdint>
#include <cstdio>

class XCDriverConnection;
class XCZModemStatus;
class XCZModemTransaction;

// A whole ZModem file transfer over a line, one step after the other on one
// XCZModemTransaction run with the line's execute: sending a file to the
// device and receiving one from it. The caller holds the line's turn for
// the length of the transfer.
class XCZModemTransfer {
public:
    // STOPPED: the receiving side's control asked to stop (the sender was
    // sent the cancel sequence three times); SKIPPED: it asked to skip the
    // file (one cancel); EMPTY: the sender announced a file of 0 bytes,
    // nothing was opened or written.
    enum Outcome : int { FAILED = 0, DONE = 1, CANCELLED = 2, STOPPED = 3, SKIPPED = 4, EMPTY = 5 };

    // What a receiving transfer asks its owner while it runs.
    class ReceiveControl {
    public:
        enum Request : int { GO_ON = 0, STOP = 1, SKIP = 2 };
        virtual ~ReceiveControl() {}
        // Asked before every exchange.
        virtual int check() = 0;
        // The destination of a file of the announced length, opened once the
        // length is known and written from its start; null fails the
        // transfer.
        virtual FILE* open(long length) = 0;
        // True: a file announced with 0 bytes ends the session at once
        // (EMPTY) and open is not called.
        virtual bool endsEmptyFiles() const { return false; }
    };

    explicit XCZModemTransfer(XCDriverConnection* line);

    // The base time-out of every answer (10 s) and the extra time given to
    // the first answer of a receiving transfer (180 s), for callers and
    // tests that cannot wait that long.
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = ms; }
    void setReceiveStartTime(int ms) { m_receiveStartMs = ms; }

    // Sends the readable file under the name given. DONE once the receiver
    // confirmed the end of the file; CANCELLED when it cancelled; FAILED
    // after the retries (the receiver is then sent a cancel).
    int sendFile(FILE* file, const char* name);
    // Receives one file and writes it to the destination from its start.
    // length receives the length the sender announced (-1 before).
    int receiveFile(FILE* destination, long& length);
    // The same under the owner's control.
    int receiveFile(ReceiveControl& control, long& length);

    // Optional: the record that follows the transfer's total and done bytes
    // while it runs (the sender's file size or the announced length; the
    // bytes sent and answered or written).
    void setProgress(XCZModemStatus* status) { m_progress = status; }

private:
    void cancel(XCZModemTransaction& t);
    // Three cancel sequences, no answer awaited; STOPPED.
    int stopReceiving(XCZModemTransaction& t);
    int run(XCZModemTransaction& t);

    void progress(uint32_t total, uint32_t done);

    XCDriverConnection* m_line;
    XCZModemStatus* m_progress = nullptr;
    int m_answerTimeoutMs;
    int m_receiveStartMs;
};
