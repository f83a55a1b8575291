#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "drivers/lines/XCZModemStatus.h"

class XCDriverConnection;

// One ZModem transfer of a GEPED analyser run on a thread of its own while
// the owner's request waits for it: the common part of the file receiver and
// the file sender.
//
// State: 4 idle or finished, 1 starting, 2 running, 3 stop requested. The
// result code in `getStatus` is 3 while the transfer runs; the owner reads it
// once the state is 4. State, result and byte counters are atomic. The
// thread is joined (never left running after its worker): by `join`, by a
// new `start`, at the latest by the destructor, which asks a running
// transfer to stop first.
class XCGEPEDTransferWorker {
public:
    enum State : int { STARTING = 1, RUNNING = 2, STOP_REQUESTED = 3, IDLE = 4 };

    virtual ~XCGEPEDTransferWorker();
    XCGEPEDTransferWorker(const XCGEPEDTransferWorker&) = delete;
    XCGEPEDTransferWorker& operator=(const XCGEPEDTransferWorker&) = delete;

    // Starts the transfer on the line. True at once (nothing changed) while
    // one runs; false when the worker may not start (see `canStart`) or the
    // thread cannot be made (the state then stays 1). Otherwise true once
    // the thread runs.
    bool start(XCDriverConnection* line);

    int getState() const { return m_state.load(); }
    // Asks a running transfer to stop (2 becomes 3); false otherwise.
    bool requestStop();
    // Sleeps in steps of 10 ms until the state is 4, at most timeoutMs; true
    // when it is.
    bool waitFinished(uint32_t timeoutMs) const;
    // Waits for the thread to end (after the state became 4 it ends at once).
    void join();

    XCZModemStatus& getStatus() { return m_status; }

    // The base answer time (10 s) and the extra time of the first answer of
    // a receive (180 s), for tests that cannot wait that long.
    void setAnswerTimes(int answerMs, int receiveStartMs);

protected:
    XCGEPEDTransferWorker();

    virtual bool canStart() const { return true; }
    // The transfer itself; its result code.
    virtual uint8_t transfer(XCDriverConnection* line) = 0;

    int answerTimeoutMs() const { return m_answerMs; }
    int receiveStartMs() const { return m_receiveStartMs; }

private:
    void run();

    std::atomic<int> m_state;
    XCZModemStatus m_status;
    XCDriverConnection* m_line;
    std::thread m_thread;
    int m_answerMs;
    int m_receiveStartMs;
};
