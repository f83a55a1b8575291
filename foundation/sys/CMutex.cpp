#include "foundation/sys/CMutex.h"

CMutex::CMutex() : m_sem(1) {}

CMutex::~CMutex() = default;

int CMutex::lock(uint32_t timeoutMs) {
    return m_sem.wait(timeoutMs);
}

int CMutex::unlock() {
    // Two releases that both saw the mutex held would both post and let two
    // holders in; releases are serialised so only the first one counts.
    std::lock_guard<std::mutex> guard(m_release);
    if (m_sem.value() > 0)
        return 0;
    return m_sem.post() ? 1 : 0;
}
