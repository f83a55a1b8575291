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

// How deep the calling thread is in requests, the epoch its request began
// in, and whether its request is left out of the count because the thread
// holds or waits for the busy flag.
thread_local int t_requestDepth = 0;
thread_local uint64_t t_requestEpoch = 0;
thread_local bool t_requestSetAside = false;

void clearTempFolders() {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup != nullptr)
        setup->clearTempFolders();
}

} // namespace

XCEngineLock::XCEngineLock()
    : XCInstancePointer(this), m_busy(false), m_heldWaitMs(kHeldWaitMs), m_requests(0), m_epoch(0),
      m_holdTrace(nullptr), m_locked(false), m_lockTimeMs(nowMs()) {}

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

void XCEngineLock::setHeldWaitMs(int heldWaitMs) {
    m_heldWaitMs.store(heldWaitMs < 1 ? kHeldWaitMs : heldWaitMs);
}

void XCEngineLock::setHoldTrace(HoldTrace* trace) {
    std::lock_guard<std::mutex> guard(m_busyMutex);
    m_holdTrace = trace;
}

void XCEngineLock::freeFlag(Clock::time_point takenAt, Clock::time_point waitEndedAt,
                            Clock::time_point freeAt) {
    m_busy.store(false);
    const Clock::time_point next = freeAt + (waitEndedAt - takenAt);
    if (next > m_freeUntil)
        m_freeUntil = next;
    if (m_holdTrace != nullptr)
        m_holdTrace->held(takenAt, waitEndedAt, freeAt);
}

bool XCEngineLock::requestsBeforeEnded(uint64_t mark) const {
    return m_requestsByEpoch.empty() || m_requestsByEpoch.begin()->first >= mark;
}

void XCEngineLock::countIn() {
    t_requestSetAside = false;
    ++m_requests;
    ++m_requestsByEpoch[t_requestEpoch];
}

void XCEngineLock::countOut() {
    --m_requests;
    const auto epoch = m_requestsByEpoch.find(t_requestEpoch);
    if (epoch != m_requestsByEpoch.end() && --epoch->second <= 0)
        m_requestsByEpoch.erase(epoch);
}

bool XCEngineLock::setBusy(bool busy, int timeoutMs) {
    if (busy)
        return takeBusy(timeoutMs, nullptr) == Taking::Taken;
    {
        std::lock_guard<std::mutex> guard(m_busyMutex);
        if (m_busy.load())
            freeFlag(m_heldAt, m_heldWaitEndedAt, Clock::now());
        // A request that held the flag counts again until it ends.
        if (t_requestSetAside && t_requestDepth > 0)
            countIn();
    }
    m_busyReleased.notify_all();
    return true;
}

XCEngineLock::Taking XCEngineLock::takeBusy(int timeoutMs, TakingWatch* watch) {
    using Ms = std::chrono::milliseconds;
    std::unique_lock<std::mutex> guard(m_busyMutex);
    const auto deadline = Clock::now() + Ms(timeoutMs < 0 ? 0 : timeoutMs);
    // The calling request is not waited for by its own taking nor by
    // another one's while it waits here: two requests that both reload must
    // not wait for each other.
    const bool setAsideHere = t_requestDepth > 0 && !t_requestSetAside;
    if (setAsideHere) {
        countOut();
        t_requestSetAside = true;
        m_requestsEnded.notify_all();
    }
    const auto fail = [&](Taking how) {
        if (setAsideHere)
            countIn();
        return how;
    };
    // Waits on the variable until ready holds (1), the time runs out (0) or
    // the watch ends the wait (-1); the watch is asked between steps,
    // without the mutex.
    enum { GaveUp = -1, TimedOut = 0, Ready = 1 };
    const auto waitFor = [&](std::condition_variable& variable, Clock::time_point until, auto ready) {
        auto stepEnd = Clock::now() + Ms(kWatchStepMs);
        for (;;) {
            if (ready())
                return Ready;
            const auto now = Clock::now();
            if (now >= until)
                return TimedOut;
            if (watch != nullptr && now >= stepEnd) {
                guard.unlock();
                const bool keep = watch->keepWaiting();
                guard.lock();
                if (!keep)
                    return GaveUp;
                stepEnd = Clock::now() + Ms(kWatchStepMs);
                continue;
            }
            variable.wait_until(guard, watch != nullptr && stepEnd < until ? stepEnd : until);
        }
    };
    const auto never = []() { return false; };
    for (;;) {
        // No try begins before the flag has been free as long as the last
        // hold, of this taking or another, waited for requests with it (up
        // to the deadline, when a last try takes it only if no request is in
        // progress). A try of another taking may move that time while this
        // one waits for the flag: then it waits again.
        int got = TimedOut;
        for (;;) {
            const Clock::time_point freeUntil = m_freeUntil;
            if (waitFor(m_busyReleased, freeUntil < deadline ? freeUntil : deadline, never) == GaveUp)
                return fail(Taking::GivenUp);
            got = waitFor(m_busyReleased, deadline, [this]() { return !m_busy.load(); });
            if (got != Ready || m_freeUntil <= freeUntil || Clock::now() >= deadline)
                break;
        }
        if (got == GaveUp)
            return fail(Taking::GivenUp);
        if (got == TimedOut)
            return fail(Taking::HeldElsewhere);
        // No new request comes in now; those in progress are waited for,
        // at most the held wait.
        m_busy.store(true);
        if (const TakenNotice notice = m_takenNotice.load()) {
            guard.unlock();
            notice();
            guard.lock();
        }
        const Clock::time_point heldAt = Clock::now();
        m_heldAt = heldAt;
        const auto heldUntil = heldAt + Ms(m_heldWaitMs.load());
        const int ended = waitFor(m_requestsEnded, heldUntil < deadline ? heldUntil : deadline,
                                  [this]() { return m_requests == 0; });
        if (ended == Ready) {
            m_heldWaitEndedAt = Clock::now();
            return Taking::Taken;
        }
        // The flag goes back and new requests come in again, in a new epoch;
        // the next try waits for the older ones without the flag first.
        const Clock::time_point releasedAt = Clock::now();
        freeFlag(heldAt, releasedAt, releasedAt);
        m_busyReleased.notify_all();
        if (ended == GaveUp)
            return fail(Taking::GivenUp);
        const int inTheWay = m_requests;
        const uint64_t mark = ++m_epoch;
        if (watch != nullptr) {
            guard.unlock();
            watch->requestsKeptItOut(inTheWay);
            guard.lock();
        }
        const int older =
            waitFor(m_requestsEnded, deadline, [this, mark]() { return requestsBeforeEnded(mark); });
        if (older == GaveUp)
            return fail(Taking::GivenUp);
        if (older == TimedOut)
            return fail(Taking::RequestsInProgress);
    }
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
    t_requestEpoch = m_epoch;
    countIn();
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
            countOut();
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
