/*
 * Queues groups of message pieces and sends them to their destinations from one background thread,
 * with retries. queueGroup adds a group, trims the queue and starts the thread when none is marked
 * as started; run enters loop, which picks a due group and passes a copy to tryGroup. m_mutex
 * guards the group list and the flags, and is released while pieces are sent and drop events are
 * posted. Deriving classes supply the sending, the size limit and the drop event.
 */
#include "events/EventActionQueue.h"

#include <atomic>
#include <chrono>
#include <exception>

#include "foundation/sys/logMessage.h"
#include "platform/XCClock.h"

namespace {
// Shared by the queues of the process and read when a retry is scheduled, so a new value does not
// move groups already waiting.
std::atomic<uint32_t> queueRetryIntervalMs{10000};
constexpr uint32_t kQueueStartTimeoutMs = 5000;
} // namespace

EventActionQueue::EventActionQueue() = default;

EventActionQueue::~EventActionQueue() {
    // The kinds call shutdown in their own destructors, where the drop
    // events can still be posted; this only makes sure no thread is left.
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        started = m_threadStarted;
        m_wake.notify_all();
    }
    if (started) {
        m_control.requestStop();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wake.notify_all();
        }
        // The sender's waits are bounded (each send has its time-outs): the
        // queue goes only once its thread has ended.
        m_control.join(L"A message sender");
    }
}

void EventActionQueue::setRetryIntervalMs(uint32_t ms) {
    queueRetryIntervalMs.store(ms);
}

uint32_t EventActionQueue::retryIntervalMs() {
    return queueRetryIntervalMs.load();
}

size_t EventActionQueue::groupCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groups.size();
}

// The caller holds m_mutex and posts one drop event per counted group after releasing it. The
// oldest groups go first, and the limit is at least 1, so the newest group stays: with a limit of
// 128, a 129th group pushes out the first and the result is 1.
size_t EventActionQueue::trimLocked() {
    size_t dropped = 0;
    const int limit = sizeQueue() > 0 ? sizeQueue() : 1;
    while (m_groups.size() > static_cast<size_t>(limit)) {
        logMessage(LogEmerg, L"Deleting %ls group %d (queue full)!", kindName(), m_groups.front()->number);
        m_groups.pop_front();
        ++dropped;
    }
    return dropped;
}

int EventActionQueue::queueGroup(const std::vector<XCString>& destinations, const XCString& subject,
                                 const std::vector<XCString>& pieces) {
    auto group = std::make_shared<Group>();
    group->destinations = destinations;
    group->subject = subject;
    group->pieces = pieces;
    group->sent.assign(destinations.size(), std::vector<bool>(pieces.size(), false));
    group->nextTryMs = 0;

    int number = 0;
    size_t dropped = 0;
    bool startThread = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            // A refused group counts as dropped: its event is posted below and the result stays 0.
            dropped = 1;
        } else {
            number = ++m_counter;
            group->number = number;
            m_groups.push_back(group);
            dropped = trimLocked();
            // Claimed under the mutex, so that of several callers at once only one starts the
            // thread.
            startThread = !m_threadStarted;
            m_threadStarted = true;
            m_wake.notify_all();
        }
    }
    for (size_t i = 0; i < dropped; ++i)
        postDropEvent();
    if (startThread) {
        const XCWorkerControl::StartResult started =
            m_control.start(&EventActionQueue::run, this, kQueueStartTimeoutMs);
        if (started == XCWorkerControl::THREAD_NOT_CREATED || started == XCWorkerControl::NOT_IDLE) {
            // The next group tries again.
            logMessage(LogAlert, L"The %ls sender thread could not be started", kindName());
            std::lock_guard<std::mutex> lock(m_mutex);
            m_threadStarted = false;
        } else if (started == XCWorkerControl::START_TIMED_OUT) {
            // m_threadStarted stays true here, so shutdown still waits for the late thread.
            logMessage(LogAlert, L"The %ls sender thread is slow to start", kindName());
        }
    }
    return number;
}

void* EventActionQueue::run(void* self) {
    EventActionQueue* queue = static_cast<EventActionQueue*>(self);
    if (queue->m_control.markRunning()) {
        try {
            queue->loop();
        } catch (const std::exception& e) {
            logMessage(LogCrit, L"The %ls sender thread failed: %s", queue->kindName(), e.what());
        } catch (...) {
            logMessage(LogCrit, L"The %ls sender thread failed", queue->kindName());
        }
    }
    queue->m_control.markStopped();
    return nullptr;
}

// Works on loop's private copy, without m_mutex. True means every destination was tried, not that
// every piece arrived; false means a stop cut the round short. If piece 1 of pieces 0 to 2 fails
// for destination 0, its row is true, false, false, destination 1 is still served, and the next
// round resumes at piece 1.
bool EventActionQueue::tryGroup(Group& work) {
    for (size_t d = 0; d < work.destinations.size(); ++d) {
        for (size_t p = 0; p < work.pieces.size(); ++p) {
            if (work.sent[d][p])
                continue;
            if (m_control.stopRequested())
                return false;
            bool ok = false;
            try {
                ok = sendPiece(work.destinations[d], work.subject, work.pieces[p]);
            } catch (...) {
                ok = false;
            }
            if (ok) {
                work.sent[d][p] = true;
                logMessage(LogEmerg, L"%ls %d in group %d correctly sent to destination %d", kindName(),
                           static_cast<int>(p), work.number, static_cast<int>(d));
            } else {
                logMessage(LogAlert,
                           L"Sending %ls %d of group %d to destination %d failed (retry can exist)!",
                           kindName(), static_cast<int>(p), work.number, static_cast<int>(d));
                break; // the next pieces of this destination wait for the next try
            }
        }
    }
    return true;
}

void EventActionQueue::loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping && !m_control.stopRequested()) {
        const uint64_t now = XCClock::monotonicMs();
        std::shared_ptr<Group> due;
        uint64_t nextDue = UINT64_MAX;
        // The first due group in queue order is taken; a group waiting for its retry does not hold
        // up those behind it.
        for (const std::shared_ptr<Group>& g : m_groups) {
            if (g->nextTryMs <= now) {
                due = g;
                break;
            }
            if (g->nextTryMs < nextDue)
                nextDue = g->nextTryMs;
        }
        // With no groups, nextDue is still UINT64_MAX and the wait lasts until a wake-up.
        // Otherwise nextDue is above now: 53000 against 50000 waits 3000 ms unless woken earlier.
        // Whatever ends the wait, the loop checks the flags and the list afresh.
        if (!due) {
            if (nextDue == UINT64_MAX)
                m_wake.wait(lock);
            else
                m_wake.wait_for(lock, std::chrono::milliseconds(nextDue - now));
            continue;
        }

        logMessage(LogEmerg, L"Managing %d %ls groups...", static_cast<int>(m_groups.size()), kindName());
        logMessage(LogEmerg, L"There are %d %ls messages to be sent in group %d...",
                   static_cast<int>(due->pieces.size() * due->destinations.size()), kindName(), due->number);
        // The copy lets the send run without the mutex, while due keeps the group alive even if
        // trimLocked removes it meanwhile.
        Group work = *due;
        lock.unlock();
        const bool complete = tryGroup(work);
        lock.lock();

        // The group may have been dropped meanwhile (queue full, shutdown).
        bool present = false;
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
            if (*it != due)
                continue;
            present = true;
            due->sent = work.sent;
            // Starts true, so a group with no destinations or no pieces counts as sent and is
            // removed.
            bool all = true;
            for (const std::vector<bool>& row : work.sent)
                for (bool s : row)
                    all = all && s;
            if (all) {
                logMessage(LogEmerg, L"All %ls messages in group %d completely sent. Group deleted.",
                           kindName(), due->number);
                m_groups.erase(it);
            } else if (complete) {
                // A round cut short by a stop is not counted. From 0 the count goes 10, 20, 30, so
                // the third full round with a failure drops the group.
                due->retry += 10;
                if (due->retry > 29) {
                    logMessage(LogEmerg, L"Deleting %ls group %d (max number of retries reached)!",
                               kindName(), due->number);
                    // The group is counted until its drop event is posted, so
                    // whoever waits for an empty queue also waits for the event.
                    lock.unlock();
                    postDropEvent();
                    lock.lock();
                    // The iterator may be invalid after the unlock, so the group is removed by its
                    // pointer; if it is already gone, nothing happens.
                    m_groups.remove(due);
                } else {
                    due->nextTryMs = XCClock::monotonicMs() + retryIntervalMs();
                }
            }
            break;
        }
        (void)present;
    }
}

bool EventActionQueue::shutdown(uint32_t timeoutMs) {
    std::list<std::shared_ptr<Group>> left;
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        started = m_threadStarted;
        m_wake.notify_all();
    }
    bool stopped = true;
    if (started) {
        // tryGroup looks at this request, not at m_stopping, so this is what ends a round between
        // two sends.
        m_control.requestStop();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wake.notify_all();
        }
        stopped = m_control.waitStopped(timeoutMs);
        if (!stopped) {
            // A send still runs; it ends within its own time-outs and the
            // thread is joined then.
            logMessage(LogAlert, L"The %ls sender thread did not stop within %u ms; waiting for it",
                       kindName(), timeoutMs);
            // The thread has ended after this, yet the result stays false to tell that the
            // time-out was exceeded.
            m_control.join(kindName());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taken out under the mutex so that the drop events below can be posted without it.
        left.swap(m_groups);
        // The thread has ended: the queue takes groups again (a new engine
        // in the same process).
        m_stopping = false;
        m_threadStarted = false;
    }
    for (const std::shared_ptr<Group>& g : left) {
        logMessage(LogEmerg, L"Deleting %ls group %d (shutdown)!", kindName(), g->number);
        postDropEvent();
    }
    return stopped;
}
