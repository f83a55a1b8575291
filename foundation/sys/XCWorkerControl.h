#pragma once

#include "foundation/sys/ThreadSupport.h"

#include <cstdint>
#include <memory>

// The start and stop hand-off between an owner and the one thread it runs
// (an HTTP connection worker, a background service), and the thread itself:
// a joined thread that the control holds.
//
// The state word: 0 idle (no thread), 1 starting, 2 running, 3 stop
// requested, 4 stopped. The owner calls `start`, which launches the thread
// and waits, bounded, until the thread has called `markRunning`. The thread
// checks `stopRequested` in its loop and calls `markStopped` as the last
// thing it does with the owner's object. To stop, the owner calls
// `requestStop`, wakes the thread by its own means (a semaphore release, a
// closed socket) and calls `waitStopped` with a time-out, which joins the
// thread once it has stopped.
//
// Every wait is bounded and every failure is reported. When `waitStopped`
// runs out, the thread may still be using the owner's object: the owner
// reports it and then calls `join`, which goes on waiting (and says so at
// every bound) until the thread has ended, before it frees anything the
// thread uses. The destructor asks for a stop and joins the same way, so a
// control is never freed under its own thread; a control that its own
// thread frees (from the routine, as its last use of the owner, once the
// `start` that began it has returned) lets that thread go, and the thread
// ends as its routine returns.
class XCWorkerControl {
public:
    enum State : int { IDLE = 0, STARTING = 1, RUNNING = 2, STOP_REQUESTED = 3, STOPPED = 4 };

    enum StartResult {
        STARTED,            // the thread runs (it has called markRunning)
        THREAD_NOT_CREATED, // the system did not create the thread; state is idle again
        START_TIMED_OUT,    // the thread did not call markRunning in time; state stays starting
        NOT_IDLE,           // a thread is already starting, running or stopping
    };

    XCWorkerControl();
    ~XCWorkerControl();
    XCWorkerControl(const XCWorkerControl&) = delete;
    XCWorkerControl& operator=(const XCWorkerControl&) = delete;

    int state() const;

    // Owner: launches routine(arg) on the control's joined thread from the
    // idle or stopped state (joining the thread of the earlier start) and
    // waits at most timeoutMs milliseconds for it to run.
    StartResult start(ThreadRoutine routine, void* arg, uint32_t timeoutMs);

    // Owner: asks a starting or running thread to stop. False when there is
    // no thread to stop (idle or stopped).
    bool requestStop();

    // Owner: waits at most timeoutMs milliseconds until the thread has
    // stopped, and joins it then. True when it has (or when no thread was
    // ever started).
    bool waitStopped(uint32_t timeoutMs);

    // Owner: waits until the thread has stopped and joins it, however long
    // that takes; every kJoinReportMs without the end is logged with `what`
    // (the owner's name for the thread). Nothing when no thread is held, or
    // when the thread itself calls it. The owner asks for the stop first.
    void join(const wchar_t* what);

    // Thread still held: started and not joined yet.
    bool holdsThread();

    static const uint32_t kJoinReportMs = 10000;

    // Thread: called first. False when a stop was requested before the
    // thread came to run; the thread then calls markStopped and ends.
    bool markRunning();

    // Thread: true once the owner asked for a stop.
    bool stopRequested() const;

    // Thread: waits at most timeoutMs milliseconds for the owner's stop
    // request, so that a thread pausing between rounds wakes once per round
    // and still stops at once. True when a stop was requested.
    bool waitForStopRequest(uint32_t timeoutMs);
    // The same, until the monotonic clock reads the given moment
    // (XCClock::monotonicUs).
    bool waitForStopRequestUntilUs(uint64_t monotonicUs);

    // Thread: the last call that touches the owner's object.
    void markStopped();

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
    // After m_shared: the thread is joined before the state it marks goes.
    JoinedThread m_thread;
};
