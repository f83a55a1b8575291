#include "engine/XCEngineLock.h"

#include <chrono>

bool XCEngineLock::isBusy() const {
    std::lock_guard<std::timed_mutex> lock(m_mutex);
    return m_busy;
}

bool XCEngineLock::setBusy(bool busy, int timeoutMs) {
    std::unique_lock<std::timed_mutex> lock(m_mutex, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs)))
        return false;
    m_busy = busy;
    return true;
}
