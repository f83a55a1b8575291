#include "engine/XCEngineLock.h"

#include <chrono>

namespace {
XCEngineLock* g_instance = nullptr;
}

XCEngineLock::XCEngineLock() : m_busy(false) { g_instance = this; }

XCEngineLock::~XCEngineLock() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCEngineLock* XCEngineLock::getInstance() { return g_instance; }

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
