#include "foundation/sys/ThreadSupport.h"

#include <dirent.h>

#include "platform/XCClock.h"

JoinedThread::~JoinedThread() {
    join();
    // Still held only when the held thread itself frees this object: a
    // joinable std::thread destroyed would end the process, and no one is
    // left to join it.
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_thread.joinable())
        m_thread.detach();
}

bool JoinedThread::start(ThreadRoutine routine, void* arg) {
    if (!routine)
        return false;
    join();
    std::lock_guard<std::mutex> guard(m_mutex);
    // The held thread itself asked: it cannot be replaced while it runs.
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread(routine, arg);
    } catch (...) {
        // std::system_error when the system refuses the thread, or no
        // memory for its start.
        return false;
    }
    return true;
}

void JoinedThread::join() {
    // Held for the whole join: a second caller returns only once the thread
    // has ended, not while the first one still waits for it.
    std::lock_guard<std::mutex> joining(m_joinMutex);
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
            return;
        ending = std::move(m_thread);
    }
    // Joined outside the handle's lock: the ending thread may still ask
    // whether it is held.
    ending.join();
}

bool JoinedThread::held() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_thread.joinable();
}

bool JoinedThread::isCallingThread() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
}

uint32_t getTickCountMs() {
    return static_cast<uint32_t>(XCClock::monotonicMs());
}

int32_t tickDiffMs(uint32_t now, uint32_t start) {
    // Modulo 2^32 difference, read as a signed value.
    const uint32_t d = now - start;
    return d <= 0x7FFFFFFFu ? static_cast<int32_t>(d) : -static_cast<int32_t>(~d) - 1;
}

void sleepMs(uint32_t ms) {
    XCClock::sleepMs(ms);
}

uint64_t wholeSecondAfterUs(uint32_t minMs) {
    return wholeSecondFromUs(XCClock::monotonicUs() + static_cast<uint64_t>(minMs) * 1000u);
}

uint64_t wholeSecondFromUs(uint64_t monotonicUs) {
    return (monotonicUs + 999999u) / 1000000u * 1000000u;
}

std::chrono::steady_clock::time_point steadyMomentUs(uint64_t monotonicUs) {
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::microseconds(monotonicUs)));
}

int processThreadCount() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (const struct dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(tasks);
    return count;
}
