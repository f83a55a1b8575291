#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/sys/TimedMutex.h"

// The hand-off of one request of a device driver from an HTTP worker to the
// line's polling thread, which alone talks to the device: the read or the
// write of a record (a channel's set-up, a protection table) or of any
// other payload the model copies, such as a set-up document.
//
// The worker (run) takes the driver's request lock, posts the request code
// with a copy of its record and waits, waking every 100 ms, until the
// polling thread has answered or the limit has passed; both waits are
// bounded, so a polling thread that stopped (a reload, a stop, a line that
// never turns) costs the worker the limit and nothing more. The polling
// thread (take, finish) works on its own copy of the record: a late answer
// after the worker gave up finds no request and is dropped, so it never
// writes into a record that no longer exists.
template <class Cfg> class XCRelayChannelRequest {
public:
    // The request codes the relays hand to their polling thread.
    enum : int { kReadChannelConfig = 5, kWriteChannelConfig = 6 };

    XCRelayChannelRequest() = default;
    XCRelayChannelRequest(const XCRelayChannelRequest&) = delete;
    XCRelayChannelRequest& operator=(const XCRelayChannelRequest&) = delete;

    // Worker side: true when the polling thread answered the request with
    // success within limitMs (cfg then holds its answer); false when it
    // failed, when another request kept the lock past the limit or when no
    // answer came in time (cfg unchanged). With `ready`, the request is
    // posted only once ready() holds (checked every 100 ms once the lock is
    // taken); a relay that does not become ready within the limit gets
    // nothing.
    bool run(int code, Cfg& cfg, uint32_t limitMs, const std::function<bool()>& ready = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        std::unique_lock<TimedMutex> request(m_requestLock, std::defer_lock);
        if (!request.try_lock_until(deadline))
            return false;
        while (ready && !ready()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                return false;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                std::chrono::milliseconds(100), deadline - now));
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_code = code;
        m_work = cfg;
        m_target = &cfg;
        m_state = Pending;
        while (m_state == Pending || m_state == Taken) {
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            m_answered.wait_for(lock, std::chrono::milliseconds(100));
        }
        const bool done = m_state == Done;
        m_state = Idle;
        m_target = nullptr;
        m_code = 0;
        return done;
    }

    // Polling-thread side: true, with the code and a copy of the record to
    // fill, when a request waits; it is then the polling thread's until
    // finish.
    bool take(int& code, Cfg& work) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state != Pending)
            return false;
        code = m_code;
        work = m_work;
        m_state = Taken;
        return true;
    }

    // Polling-thread side: the answer to the request taken. The filled
    // record reaches the worker only when it still waits.
    void finish(const Cfg& filled, bool ok) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_state != Taken || m_target == nullptr)
                return;
            if (ok)
                *m_target = filled;
            m_state = ok ? Done : Failed;
        }
        m_answered.notify_all();
    }

    // True while a request waits to be taken.
    bool isPending() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_state == Pending;
    }

private:
    enum State { Idle, Pending, Taken, Done, Failed };

    TimedMutex m_requestLock;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    State m_state = Idle;
    int m_code = 0;
    Cfg* m_target = nullptr;
    Cfg m_work;
};
