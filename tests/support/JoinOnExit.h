#pragma once

#include <functional>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

// Joins a case's threads on every way out of it, a failed assertion's
// return included: first the case's own release (the flags that let its
// threads end), then each thread still joinable. A thread left joinable
// would end the whole test program (std::terminate), so that the cases
// after the failing one never run.
class JoinOnExit {
public:
    JoinOnExit(std::function<void()> release, std::initializer_list<std::thread*> threads)
        : m_release(std::move(release)), m_threads(threads) {}
    ~JoinOnExit() {
        if (m_release)
            m_release();
        for (std::thread* t : m_threads)
            if (t->joinable())
                t->join();
    }
    JoinOnExit(const JoinOnExit&) = delete;
    JoinOnExit& operator=(const JoinOnExit&) = delete;

    // Another thread of the case, started after the guard.
    void add(std::thread* t) { m_threads.push_back(t); }

private:
    std::function<void()> m_release;
    std::vector<std::thread*> m_threads;
};
