#include "engine/XCEngineLock.h"

#include <chrono>

#include "engine/XCTelvaroSetup.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/logMessage.h"
#include "platform/XCClock.h"

#define WIDEN2(x) L##x
#define WIDEN(x) WIDEN2(x)
#define WFILE WIDEN(__FILE__)

namespace {

std::atomic<XCEngineLock::ClockSource> g_clock{nullptr};

// How deep the calling thread is in requests, and whether its request is
// left out of the count because the thread holds or waits for the busy
// flag.
thread_local int t_requestDepth = 0;
thread_local bool t_requestSetAside = false;

void clearTempFolders() {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup != nullptr)
        setup->clearTempFolders();
}

} // namespace

XCEngineLock::XCEngineLock()
    : XCInstancePointer(this), m_busy(false), m_requests(0), m_locked(false), m_lockTimeMs(nowMs()) {}

XCEngineLock::~XCEngineLock() = default;

void XCEngineLock::setClockSource(ClockSource source) {
    g_clock.store(source);
}

uint64_t XCEngineLock::nowMs() {
    const ClockSource source = g_clock.load();
    return source != nullptr ? source() : XCClock::monotonicMs();
}

bool XCEngineLock::isBusy() const {
    return m_busy.load();
}

bool XCEngineLock::setBusy(bool busy, int timeoutMs) {
    if (!busy) {
        {
            std::lock_guard<std::mutex> guard(m_busyMutex);
            m_busy.store(false);
            // A request that held the flag counts again until it ends.
            if (t_requestSetAside && t_requestDepth > 0) {
                t_requestSetAside = false;
                ++m_requests;
            }
        }
        m_busyReleased.notify_all();
        return true;
    }
    std::unique_lock<std::mutex> guard(m_busyMutex);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // The calling request is not waited for by its own taking nor by
    // another one's while it waits here: two requests that both reload must
    // not wait for each other.
    const bool setAsideHere = t_requestDepth > 0 && !t_requestSetAside;
    if (setAsideHere) {
        t_requestSetAside = true;
        --m_requests;
        m_requestsEnded.notify_all();
    }
    const auto giveUp = [&]() {
        if (setAsideHere) {
            t_requestSetAside = false;
            ++m_requests;
        }
        return false;
    };
    for (;;) {
        bool expected = false;
        if (m_busy.compare_exchange_strong(expected, true))
            break;
        if (m_busyReleased.wait_until(guard, deadline) == std::cv_status::timeout) {
            expected = false;
            if (m_busy.compare_exchange_strong(expected, true))
                break;
            return giveUp();
        }
    }
    // No new request comes in now; those in progress are waited for.
    if (m_requestsEnded.wait_until(guard, deadline, [this]() { return m_requests == 0; }))
        return true;
    m_busy.store(false);
    m_busyReleased.notify_all();
    return giveUp();
}

bool XCEngineLock::enterRequest() {
    std::lock_guard<std::mutex> guard(m_busyMutex);
    if (t_requestDepth > 0) {
        ++t_requestDepth;
        return true;
    }
    if (m_busy.load())
        return false;
    t_requestDepth = 1;
    t_requestSetAside = false;
    ++m_requests;
    return true;
}

void XCEngineLock::leaveRequest() {
    {
        std::lock_guard<std::mutex> guard(m_busyMutex);
        if (t_requestDepth <= 0 || --t_requestDepth > 0)
            return;
        if (t_requestSetAside)
            t_requestSetAside = false;
        else
            --m_requests;
    }
    m_requestsEnded.notify_all();
}

int XCEngineLock::requestsInProgress() const {
    std::lock_guard<std::mutex> guard(m_busyMutex);
    return m_requests;
}

bool XCEngineLock::isLocked() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_locked;
}

XCString XCEngineLock::getLockId() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lockId;
}

bool XCEngineLock::isLockId(const char* text, size_t length) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    const size_t idLength = static_cast<size_t>(m_lockId.length());
    if (!m_locked || text == nullptr || idLength == 0 || length != idLength)
        return false;
    unsigned char difference = 0;
    const char* id = m_lockId.data();
    for (size_t i = 0; i < idLength; ++i)
        difference |= static_cast<unsigned char>(id[i] ^ text[i]);
    return difference == 0;
}

bool XCEngineLock::lock() {
    std::lock_guard<std::mutex> guard(m_mutex);
    const uint64_t now = nowMs();
    const uint64_t age = now >= m_lockTimeMs ? now - m_lockTimeMs : 0;
    if (m_locked && age < kLockTimeoutMs) {
        logMessage(LogErr, L"TWO REQUESTO TO LOCK THE ENGINE BETWEEN LOCK TIMEOUT %ls:%d", WFILE, __LINE__);
        return false;
    }
    clearTempFolders();
    const XCGuid id = XCGuid::makeRandom();
    char text[40];
    m_lockId = id.toText(text);
    m_locked = true;
    m_lockTimeMs = now;
    return true;
}

void XCEngineLock::unlock() {
    std::lock_guard<std::mutex> guard(m_mutex);
    clearTempFolders();
    m_locked = false;
    m_lockId = "";
}
