#include "foundation/sys/XCWorkerControl.h"

#include "foundation/sys/logMessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The state word is atomic so that the thread can poll it without the lock;
// every change is made under the mutex and announced on the condition, so
// waiters block instead of spinning. The condition's timed wait runs on the
// steady (monotonic) clock.
struct XCWorkerControl::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> state{IDLE};

    void set(int s) {
        std::lock_guard<std::mutex> guard(mutex);
        state.store(s);
        changed.notify_all();
    }

    template <class Pred> bool waitFor(uint32_t timeoutMs, Pred pred) {
        std::unique_lock<std::mutex> guard(mutex);
        return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), pred);
    }
};

XCWorkerControl::XCWorkerControl() : m_shared(new Shared) {}

XCWorkerControl::~XCWorkerControl() {
    // The owner has stopped and joined its thread already; this only makes
    // sure that no thread is left running over a freed control.
    if (m_thread.held()) {
        requestStop();
        join(L"A worker");
    }
}

int XCWorkerControl::state() const {
    return m_shared->state.load();
}

XCWorkerControl::StartResult XCWorkerControl::start(ThreadRoutine routine, void* arg, uint32_t timeoutMs) {
    Shared& s = *m_shared;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        const int st = s.state.load();
        if (st != IDLE && st != STOPPED)
            return NOT_IDLE;
        s.state.store(STARTING);
    }
    if (!routine || !m_thread.start(routine, arg)) {
        s.set(IDLE);
        return THREAD_NOT_CREATED;
    }
    const bool ran = s.waitFor(timeoutMs, [&s] { return s.state.load() != STARTING; });
    return ran ? STARTED : START_TIMED_OUT;
}

bool XCWorkerControl::requestStop() {
    Shared& s = *m_shared;
    std::lock_guard<std::mutex> guard(s.mutex);
    const int st = s.state.load();
    if (st == STARTING || st == RUNNING) {
        s.state.store(STOP_REQUESTED);
        s.changed.notify_all();
        return true;
    }
    return st == STOP_REQUESTED;
}

bool XCWorkerControl::waitStopped(uint32_t timeoutMs) {
    Shared& s = *m_shared;
    const bool stopped = s.waitFor(timeoutMs, [&s] {
        const int st = s.state.load();
        return st == STOPPED || st == IDLE;
    });
    // markStopped was the thread's last touch of its owner: the join only
    // waits for the thread's own end.
    if (stopped)
        m_thread.join();
    return stopped;
}

void XCWorkerControl::join(const wchar_t* what) {
    if (!m_thread.held() || m_thread.isCallingThread())
        return;
    uint32_t waited = 0;
    while (!waitStopped(kJoinReportMs)) {
        waited += kJoinReportMs;
        logMessage(LogErr, L"%ls: the thread has not ended after %u ms; still waiting for it",
                   what ? what : L"A worker", waited);
    }
}

bool XCWorkerControl::holdsThread() {
    return m_thread.held();
}

bool XCWorkerControl::markRunning() {
    Shared& s = *m_shared;
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.state.load() == STARTING) {
        s.state.store(RUNNING);
        s.changed.notify_all();
    }
    return s.state.load() == RUNNING;
}

bool XCWorkerControl::stopRequested() const {
    return m_shared->state.load() == STOP_REQUESTED;
}

bool XCWorkerControl::waitForStopRequest(uint32_t timeoutMs) {
    Shared& s = *m_shared;
    return s.waitFor(timeoutMs, [&s] { return s.state.load() == STOP_REQUESTED; });
}

bool XCWorkerControl::waitForStopRequestUntilUs(uint64_t monotonicUs) {
    Shared& s = *m_shared;
    std::unique_lock<std::mutex> guard(s.mutex);
    return s.changed.wait_until(guard, steadyMomentUs(monotonicUs),
                                [&s] { return s.state.load() == STOP_REQUESTED; });
}

void XCWorkerControl::markStopped() {
    m_shared->set(STOPPED);
}
