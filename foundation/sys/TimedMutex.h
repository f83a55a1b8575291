#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A mutex that can be waited for with a time limit (std::unique_lock's
// try_lock_for and try_lock_until work with it). It stands where a lock
// shared by a poll thread and a request or writer is waited for with a
// bound.
//
// It is built on a plain mutex and a condition variable rather than on
// std::timed_mutex: that one's timed wait goes through
// pthread_mutex_clocklock, which ThreadSanitizer does not follow, so every
// timed lock looked like a release of a mutex that was never taken and the
// data it guards like a race. Here every hold and release passes through
// calls the checkers see. Not recursive; no owner is kept.
class TimedMutex {
public:
    TimedMutex() = default;
    TimedMutex(const TimedMutex&) = delete;
    TimedMutex& operator=(const TimedMutex&) = delete;

    void lock() {
        std::unique_lock<std::mutex> state(m_state);
        m_free.wait(state, [this] { return !m_locked; });
        m_locked = true;
    }

    bool try_lock() {
        std::lock_guard<std::mutex> state(m_state);
        if (m_locked)
            return false;
        m_locked = true;
        return true;
    }

    template <class Rep, class Period> bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
        return try_lock_until(std::chrono::steady_clock::now() + wait);
    }

    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock<std::mutex> state(m_state);
        if (!m_free.wait_until(state, deadline, [this] { return !m_locked; }))
            return false;
        m_locked = true;
        return true;
    }

    void unlock() {
        {
            std::lock_guard<std::mutex> state(m_state);
            m_locked = false;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_state;
    std::condition_variable m_free;
    bool m_locked = false;
};
