/*
 * Runs the periodic checks of one events group on a background thread. Starting the group hands a
 * copy of its event list to a single worker, whose loop checks the events one after another,
 * gathers their client action dates and then pauses, until a stop ends it. The group's mutex
 * guards the worker list and the started flag, while the worker's own mutex guards its stop flag,
 * pass counter and dates. Events have to be added before the start, because a running worker does
 * not see later additions.
 */
#include "events/XCEventServerGroup.h"

#include <vector>

#include <chrono>
#include <exception>

#include "events/XCEventDriver.h"
#include "foundation/sys/logMessage.h"

namespace {

// How long a start waits for the new thread to run.
const uint32_t kStartWaitMs = 10000;

// Replaces target by date when date is a real calendar date and target is
// invalid or earlier.
void keepLater(XCDateTime& target, const XCDateTime& date) {
    // An invalid date never overwrites a valid one, so an event that has no such date yet leaves
    // the target as it was.
    if (!date.isValidCalendarTime())
        return;
    if (!target.isValidCalendarTime() || target < date)
        target = date;
}

} // namespace

// ------------------------------------------------------------------ worker

XCEventServerGroup::XCEventServerGroupPartial::XCEventServerGroupPartial(std::vector<XCEventDriver*> events)
    : m_events(std::move(events)) {}

// The thread works on this object's members, so it has to be joined before they are destroyed.
XCEventServerGroup::XCEventServerGroupPartial::~XCEventServerGroupPartial() {
    stop(kStopWaitMs);
}

bool XCEventServerGroup::XCEventServerGroupPartial::start() {
    if (m_control.state() == XCWorkerControl::RUNNING)
        return true;
    {
        // Cleared before the thread exists; a flag left set by an earlier stop would end the new
        // loop before its first pass.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopAsked = false;
    }
    const XCWorkerControl::StartResult result = m_control.start(&threadMain, this, kStartWaitMs);
    if (result == XCWorkerControl::STARTED)
        return true;
    if (result == XCWorkerControl::START_TIMED_OUT) {
        // The thread exists but has not run yet: it is told to stop at once
        // and joined.
        logMessage(LogErr, L"An event check worker did not start within %u ms", kStartWaitMs);
        stop(kStopWaitMs);
    }
    return false;
}

// The result tells whether the thread ended within waitMs, so it is false even when the join
// afterwards succeeded. With join unset, a false result means the thread may still be using the
// events.
bool XCEventServerGroup::XCEventServerGroupPartial::stop(uint32_t waitMs, bool join) {
    {
        // Set under the mutex the pause waits with, so the request cannot slip in between the
        // worker's test of the flag and its sleep.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopAsked = true;
    }
    m_wake.notify_all();
    m_control.requestStop();
    const bool stopped = m_control.waitStopped(waitMs);
    if (!stopped && join) {
        logMessage(LogErr, L"An event check worker did not stop within %u ms; waiting for it", waitMs);
        m_control.join(L"An event check worker");
    }
    return stopped;
}

void* XCEventServerGroup::XCEventServerGroupPartial::threadMain(void* self) {
    static_cast<XCEventServerGroupPartial*>(self)->run();
    return nullptr;
}

void XCEventServerGroup::XCEventServerGroupPartial::run() {
    if (!m_control.markRunning()) {
        m_control.markStopped();
        return;
    }
    for (;;) {
        {
            // A stop is looked for only between passes: once a pass has begun, the remaining
            // events are still checked.
            std::lock_guard<std::mutex> hold(m_mutex);
            if (m_stopAsked || m_control.stopRequested())
                break;
        }
        XCDateTime now;
        now.setToNowLocal();
        for (XCEventDriver* event : m_events) {
            // One event's failure neither ends the worker nor keeps the
            // others from being checked.
            try {
                // A check that throws skips the date update, so that event's dates are left for a
                // later pass.
                event->check(now);
                updateDates(event);
            } catch (const std::exception& e) {
                logMessage(LogErr, L"Event '%ls' check failed: %s", event->name().data(), e.what());
            } catch (...) {
                logMessage(LogErr, L"Event '%ls' check failed", event->name().data());
            }
        }
        std::unique_lock<std::mutex> hold(m_mutex);
        ++m_passes;
        // The pause follows the pass, so a pass of 300 ms makes the next one begin about 1300 ms
        // after it began. The mutex is released while waiting.
        m_wake.wait_for(hold, std::chrono::milliseconds(kPassPauseMs), [this] { return m_stopAsked; });
    }
    m_control.markStopped();
}

void XCEventServerGroup::XCEventServerGroupPartial::updateDates(XCEventDriver* event) {
    if (!event->hasClientActions())
        return;
    // The event is asked before the mutex is taken, so its calls never hold up a reader of the
    // dates or a stop.
    const XCDateTime activation = event->lastActivationDate();
    const XCDateTime deactivation = event->lastDeactivationDate();
    const XCDateTime acknowledge = event->lastAcknowledgeDate();
    std::lock_guard<std::mutex> hold(m_mutex);
    keepLater(m_lastActivation, activation);
    keepLater(m_lastDeactivation, deactivation);
    keepLater(m_lastAcknowledge, acknowledge);
}

// Merges into what out already holds: with an activation at 10:00, a deactivation at 10:05 and no
// acknowledgement, an invalid out becomes 10:05, but an out of 10:10 stays.
void XCEventServerGroup::XCEventServerGroupPartial::mergeDates(XCDateTime& out) const {
    std::lock_guard<std::mutex> hold(m_mutex);
    keepLater(out, m_lastActivation);
    keepLater(out, m_lastDeactivation);
    keepLater(out, m_lastAcknowledge);
}

uint64_t XCEventServerGroup::XCEventServerGroupPartial::passCount() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_passes;
}

// ------------------------------------------------------------------- group

XCEventServerGroup::XCEventServerGroup() = default;

XCEventServerGroup::~XCEventServerGroup() {
    stop();
}

bool XCEventServerGroup::start() {
    std::lock_guard<std::mutex> hold(m_groupMutex);
    if (m_started)
        return true;
    if (m_events.empty())
        return false;
    // All the group's events go to one worker, in list order.
    XCEventServerGroupPartial* worker = new XCEventServerGroupPartial(m_events);
    // The worker is listed only once it runs; a failed one is deleted here, and the group can be
    // started again.
    if (!worker->start()) {
        delete worker;
        return false;
    }
    m_workers.push_back(worker);
    m_started = true;
    return true;
}

void XCEventServerGroup::stop() {
    // Held until the workers have been joined, so the group's other locking calls wait as long as
    // a hanging check does.
    std::lock_guard<std::mutex> hold(m_groupMutex);
    if (!m_started)
        return;
    // Every worker is asked first, so that they stop side by side; each is
    // then joined (a pass that does not end is reported and waited for).
    for (XCEventServerGroupPartial* worker : m_workers)
        worker->stop(0, false);
    for (XCEventServerGroupPartial* worker : m_workers) {
        worker->stop(m_stopWaitMs);
        delete worker;
    }
    m_workers.clear();
    m_started = false;
}

bool XCEventServerGroup::lastDates(XCDateTime& out) {
    std::lock_guard<std::mutex> hold(m_groupMutex);
    if (!m_started)
        return true;
    // Starts afresh, so the caller's earlier date does not count. The result is true in either
    // case and does not show whether out was set.
    out = XCDateTime();
    for (const XCEventServerGroupPartial* worker : m_workers)
        worker->mergeDates(out);
    return true;
}

bool XCEventServerGroup::isStarted() {
    std::lock_guard<std::mutex> hold(m_groupMutex);
    return m_started;
}

// The counters go with their workers, so the sum begins again at 0 after a restart.
uint64_t XCEventServerGroup::passCount() {
    std::lock_guard<std::mutex> hold(m_groupMutex);
    uint64_t passes = 0;
    for (const XCEventServerGroupPartial* worker : m_workers)
        passes += worker->passCount();
    return passes;
}
