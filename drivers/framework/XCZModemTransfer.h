#pragma once

#include <cstdio>

class XCDriverConnection;
class XCZModemTransaction;

// A whole ZModem file transfer over a line, one step after the other on one
// XCZModemTransaction run with the line's execute: sending a file to the
// device and receiving one from it. The caller holds the line's turn for
// the length of the transfer.
class XCZModemTransfer {
public:
    enum Outcome : int { FAILED = 0, DONE = 1, CANCELLED = 2 };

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

private:
    void cancel(XCZModemTransaction& t);
    int run(XCZModemTransaction& t);

    XCDriverConnection* m_line;
    int m_answerTimeoutMs;
    int m_receiveStartMs;
};
