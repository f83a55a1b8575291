#include "foundation/sys/CMutex.h"

#include <chrono>

namespace {

// Looks at a held mutex before sleeping: long enough to cover a short
// hold on another core, short enough not to matter when the holder is
// not running.
const int kSpinRounds = 100;

inline void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || (defined(__ARM_ARCH) && __ARM_ARCH >= 7)
    __asm__ __volatile__("yield");
#endif
}

} // namespace

CMutex::CMutex() = default;

CMutex::~CMutex() = default;

bool CMutex::tryTake() {
    bool expected = false;
    return m_held.compare_exchange_strong(expected, true);
}

int CMutex::lock(uint32_t timeoutMs) {
    if (tryTake())
        return 1;
    if (timeoutMs == 0)
        return 0;
    for (int round = 0; round < kSpinRounds; ++round) {
        pauseBriefly();
        if (!m_held.load(std::memory_order_relaxed) && tryTake())
            return 1;
    }
    // The sleeper is counted before it looks once more: a release either
    // comes after that look (and sees the sleeper, so it wakes it under
    // m_sleep, which the sleeper only lets go of inside its wait) or before
    // it (and the look finds the mutex free).
    std::unique_lock<std::mutex> sleep(m_sleep);
    m_sleepers.fetch_add(1);
    bool taken = tryTake();
    if (timeoutMs == WAIT_FOREVER) {
        while (!taken) {
            m_free.wait(sleep);
            taken = tryTake();
        }
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!taken) {
            const bool late = m_free.wait_until(sleep, deadline) == std::cv_status::timeout;
            taken = tryTake();
            if (late)
                break;
        }
    }
    m_sleepers.fetch_sub(1);
    return taken ? 1 : 0;
}

int CMutex::unlock() {
    // Of concurrent releases only the one that finds the mutex held counts.
    bool expected = true;
    if (!m_held.compare_exchange_strong(expected, false))
        return 0;
    if (m_sleepers.load() > 0) {
        { std::lock_guard<std::mutex> sleep(m_sleep); }
        m_free.notify_one();
    }
    return 1;
}
