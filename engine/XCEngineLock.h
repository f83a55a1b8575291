#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
// and `leaveRequest`, and taking the flag also waits, within the same
// time-out, until no counted request is left. A request that takes the flag
// itself (a reload asked over HTTP) is not waited for while it holds or
// waits for the flag; when the requests do not end in time the flag is
// given back and the taking fails, so nothing is freed under them.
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

    bool isBusy() const;
    // busy = true takes the flag: true when it was free or became free within
    // timeoutMs milliseconds, false (flag unchanged) otherwise. busy = false
    // releases it and always succeeds.
    bool setBusy(bool busy, int timeoutMs);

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

    std::atomic<bool> m_busy;
    mutable std::mutex m_busyMutex;
    std::condition_variable m_busyReleased;
    // Guarded by m_busyMutex; m_requestsEnded is told when it drops.
    int m_requests;
    std::condition_variable m_requestsEnded;

    mutable std::mutex m_mutex;
    bool m_locked;
    XCString m_lockId;
    uint64_t m_lockTimeMs;
};
