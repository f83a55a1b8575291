#pragma once

#include "foundation/sys/CSyncObject.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// A one-permit lock. Not recursive: a thread that locks a mutex it already
// holds waits like any other thread, until its time-out. No owner is kept.
//
// The holds it guards are short (a value, a status, a look-up), and several
// request workers and a poll thread take it many times a request: a taker
// that finds it held looks again for a moment before it sleeps, and a
// release wakes a sleeper only when there is one. So a busy lock costs a
// few atomic steps rather than a sleep and a wake-up (two system calls)
// each time, and the waits do not queue up behind each other.
class CMutex : public CSyncObject {
public:
    CMutex();
    ~CMutex() override;

    int lock(uint32_t timeoutMs) override;

    // Releases the mutex. A release while the mutex is free is refused
    // (result 0), so a stray release can never let two holders in. The
    // check and the release are one step for concurrent releases.
    int unlock() override;

private:
    bool tryTake();

    std::atomic<bool> m_held{false};
    // Takers waiting on m_free; counted under m_sleep.
    std::atomic<int> m_sleepers{0};
    std::mutex m_sleep;
    std::condition_variable m_free;
};
