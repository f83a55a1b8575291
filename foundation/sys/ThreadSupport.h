#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

// The system's thread launcher, millisecond tick and sleep. Every thread
// the daemon starts is a JoinedThread owned by the object whose members it
// uses; none is detached, except one whose owner the thread itself frees
// (nobody is left to join it).

// A thread's start routine, called with the launcher's argument.
using ThreadRoutine = void* (*)(void*);

// A thread that its owner joins: the owner starts it, asks it to end by its
// own means (a state word, a closed socket) and joins it before it frees
// anything the thread uses. The routine must catch every exception. The
// destructor joins a thread still held, so an object holding one is never
// freed under its own thread. A thread that frees its own owner (the
// destructor runs on the held thread) cannot wait for its own end: the
// destructor lets it go (detaches it), and it ends when its routine
// returns, touching nothing of the freed owner.
class JoinedThread {
public:
    JoinedThread() = default;
    ~JoinedThread();
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

    // Starts routine(arg), after joining the thread of an earlier start.
    // False when the system refused the thread, routine is null, or the
    // held thread itself asks (it cannot be joined by itself).
    bool start(ThreadRoutine routine, void* arg);
    // Waits until the thread has ended and releases it. Nothing when no
    // thread is held, or when the thread itself asks (it cannot wait for
    // its own end; its owner joins it later).
    void join();
    // True while a started thread has not been joined.
    bool held();
    // True when the caller is the held thread itself.
    bool isCallingThread();

private:
    std::mutex m_joinMutex;
    std::mutex m_mutex;
    std::thread m_thread;
};

// A 32-bit millisecond tick on the monotonic clock: it wraps every 2^32 ms
// (about 49.7 days) and does not follow changes of the system time. Measure
// intervals with tickDiffMs.
uint32_t getTickCountMs();

// The interval from `start` to `now` of two tick readings, right across the
// wrap as long as it is shorter than 2^31 ms; negative when `now` is earlier.
int32_t tickDiffMs(uint32_t now, uint32_t start);

// Suspends the calling thread for ms milliseconds; a handled signal does not
// cut the sleep short.
void sleepMs(uint32_t ms);

// The first whole second of the monotonic clock (XCClock::monotonicUs) at
// least minMs from now. The daemon's periodic workers (the main loop, the
// second tick, the events notifier, the system variables) wake at these
// moments, so that they wake by one timer expiry with each other and with
// the lines' cadence grid rather than each by its own.
uint64_t wholeSecondAfterUs(uint32_t minMs);
// The first whole second of the monotonic clock at or after monotonicUs.
uint64_t wholeSecondFromUs(uint64_t monotonicUs);

// A moment of the monotonic clock as a steady_clock time point, for the
// timed waits of condition variables (steady_clock reads the same clock).
std::chrono::steady_clock::time_point steadyMomentUs(uint64_t monotonicUs);

// The threads of this process right now, the calling one included, as the
// system lists them in /proc/self/task; -1 when the list cannot be read.
int processThreadCount();
