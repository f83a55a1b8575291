#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

// Guards the engine against two kinds of interference.
//
// The busy flag tells the HTTP dispatcher that the engine is being reloaded,
// so that requests are answered with 503 instead of reaching half-loaded
// objects. Taking it is a test-and-set: while one holder has it, a second
// `setBusy(true, ...)` waits for its release (at most the time-out) and fails
// when it does not come, so two reloads never overlap.
//
// Requests already in progress when the flag is taken may still hold
// drivers, devices and documents that a reload frees. Every request is
// therefore counted between `enterRequest` (refused while the flag is held)
// and `leaveRequest`, and taking the flag also waits until no counted
// request is left. A request that takes the flag itself (a reload asked
// over HTTP) is not waited for while it holds or waits for the flag.
//
// No request, however long it runs (a download to a slow reader, a baud
// search), keeps the other clients out for more than one held wait in a
// row: a taking holds the flag while it waits for the requests in progress
// at most the held wait (10 s, see setHeldWaitMs). When they have not ended
// by then, it gives the flag back, so new requests are served again, and
// waits for those requests without the flag; once they have ended it tries
// again, waiting for the requests that came meanwhile. Whichever taking
// tries next, and however many wait, no try begins before the flag has been
// free at least as long as the last hold waited for requests with it (a
// try given back, or the wait of a taking that then got the flag, whose
// release starts the free time). Clients are thus kept out by waits for
// requests for one held wait at most in a row, and served at least half the
// time while takings wait. When the time-out of a taking runs out the flag
// is free and the taking fails, so nothing is freed under a request; a try
// at that last moment takes the flag only when no request is in progress.
//
// The editing lock gives one editor client exclusive use of the editing
// services. Its id is a random GUID text that the client puts in front of
// the editing paths. A second lock is refused for 300 seconds after the
// current one was taken (using it does not extend it); later it simply
// replaces the current one. The 300 seconds are measured on the monotonic
// clock, which tests may replace.
class XCEngineLock : public XCInstancePointer<XCEngineLock> {
public:
    // How long a lock keeps a second client out.
    static const uint64_t kLockTimeoutMs = 300000;

    // Milliseconds of a clock that never goes backwards.
    using ClockSource = uint64_t (*)();

    XCEngineLock();
    virtual ~XCEngineLock();

    // The longest time one try of a taking holds the flag while it waits for
    // the requests in progress.
    static constexpr int kHeldWaitMs = 10000;
    // How often a taking with a watch hands it control while it waits.
    static constexpr int kWatchStepMs = 1000;

    // What a taking of the busy flag tells its caller while it waits; its
    // calls come without any lock of this object held.
    class TakingWatch {
    public:
        virtual ~TakingWatch() = default;
        // A try gave the flag back: that many requests in progress did not
        // end within the held wait (or the time-out); until they end (or the
        // time-out) the taking waits while new requests are served.
        virtual void requestsKeptItOut(int requests) { (void)requests; }
        // Called about every kWatchStepMs while the taking waits (for the
        // flag, for requests, or between tries); false ends the taking,
        // which then fails with the flag free.
        virtual bool keepWaiting() { return true; }
    };

    // How a taking ended.
    enum class Taking {
        Taken,
        // The time-out ran out while requests in progress kept it out.
        RequestsInProgress,
        // The time-out ran out while another holder kept the flag.
        HeldElsewhere,
        // The watch ended it.
        GivenUp
    };

    bool isBusy() const;
    // busy = true takes the flag as takeBusy does, without a watch: true
    // when it was taken within timeoutMs milliseconds, false (flag not
    // held) otherwise. busy = false releases it and always succeeds.
    bool setBusy(bool busy, int timeoutMs);
    // Takes the flag within timeoutMs milliseconds: waits for another holder
    // to release it, then for the requests in progress, in tries of at most
    // the held wait as the class comment tells. The watch (may be null) is
    // told of every try that gave the flag back and may end the wait.
    Taking takeBusy(int timeoutMs, TakingWatch* watch);
    // Replaces the held wait of every later try (tests make it short); a
    // value below 1 restores kHeldWaitMs.
    void setHeldWaitMs(int heldWaitMs);

    using Clock = std::chrono::steady_clock;
    // Told of every hold of the busy flag when the flag goes free again,
    // with the times the lock itself went by: when it was taken, when its
    // wait for the requests in progress ended (taken at once: the taking
    // time; given back: the free time) and when it went free. Called with
    // the lock's mutex held: it must not call the lock.
    class HoldTrace {
    public:
        virtual ~HoldTrace() = default;
        virtual void held(Clock::time_point takenAt, Clock::time_point waitEndedAt,
                          Clock::time_point freeAt) = 0;
    };
    // Installs the trace (tests); null removes it.
    void setHoldTrace(HoldTrace* trace);
    // Called, without any lock of this object held, each time a try has
    // taken the flag and before it waits for the requests in progress: the
    // HTTP server ends then the requests that wait on their clients, so
    // that no reload waits for a client. Null: none.
    using TakenNotice = void (*)();
    void setTakenNotice(TakenNotice notice) { m_takenNotice.store(notice); }

    // Counts the calling thread's request in; false (nothing counted) while
    // the busy flag is held. A thread already in a request counts once.
    bool enterRequest();
    // Counts it out again; every successful enterRequest has one.
    void leaveRequest();
    // Requests counted in and not waited for by a flag taking, this thread's
    // own excluded.
    int requestsInProgress() const;

    bool isLocked() const;
    // The current lock id, upper-case GUID text; empty when no lock is held.
    XCString getLockId() const;
    // True when a lock is held and text is exactly its id; the comparison
    // takes the same time wherever the texts differ.
    bool isLockId(const char* text, size_t length) const;
    // Takes the editing lock (the temporary upload folders are emptied and a
    // new id is made); false, logged, while another lock is younger than
    // 300 seconds.
    bool lock();
    // Releases the editing lock and empties the temporary upload folders.
    void unlock();

    // Replaces the clock of the lock's age; null restores the monotonic
    // clock.
    static void setClockSource(ClockSource source);

private:
    static uint64_t nowMs();

    // Whether the requests of the epochs before mark have all ended;
    // under m_busyMutex.
    bool requestsBeforeEnded(uint64_t mark) const;
    // Count the calling thread's request in (again) and out, in the epoch
    // it began in; under m_busyMutex.
    void countIn();
    void countOut();
    // The flag goes free at freeAt after the hold that took it at takenAt
    // and waited for requests until waitEndedAt: the next try waits as
    // long; under m_busyMutex.
    void freeFlag(Clock::time_point takenAt, Clock::time_point waitEndedAt, Clock::time_point freeAt);

    std::atomic<bool> m_busy;
    std::atomic<TakenNotice> m_takenNotice{nullptr};
    std::atomic<int> m_heldWaitMs;
    mutable std::mutex m_busyMutex;
    std::condition_variable m_busyReleased;
    // Guarded by m_busyMutex: the counted requests, in all and by the
    // epoch they began in (a try that gives the flag back opens a new
    // epoch, so that the next try can wait for the older requests alone);
    // m_requestsEnded is told when a request is counted out.
    int m_requests;
    std::map<uint64_t, int> m_requestsByEpoch;
    uint64_t m_epoch;
    std::condition_variable m_requestsEnded;
    // Guarded by m_busyMutex: no try begins before m_freeUntil; the taking
    // and wait end times of the hold in force (until its release).
    Clock::time_point m_freeUntil;
    Clock::time_point m_heldAt;
    Clock::time_point m_heldWaitEndedAt;
    HoldTrace* m_holdTrace;

    mutable std::mutex m_mutex;
    bool m_locked;
    XCString m_lockId;
    uint64_t m_lockTimeMs;
};
