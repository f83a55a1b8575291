#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/sys/XCWorkerControl.h"
#include "foundation/time/XCDateTime.h"

class XCEventDriver;

// The check worker of one events group: a thread that calls the check step
// of each of the group's events once a second, in list order, with the
// local time taken once per pass. Each group has its own thread, so a slow
// action in one group does not delay another group.
//
// The worker also keeps the latest activation, deactivation and
// acknowledgement dates of its events that have client actions, so that
// clients can tell when the client actions last changed (lastDates).
//
// Stopping wakes the pause between passes and the pass in progress ends;
// the wait for it has a ceiling, past which the stop reports the worker
// (an action that hangs) and goes on waiting: the worker's thread is joined
// before the stop returns, so the owner may free the events then.
class XCEventServerGroup {
public:
    class XCEventServerGroupPartial {
    public:
        explicit XCEventServerGroupPartial(std::vector<XCEventDriver*> events);
        virtual ~XCEventServerGroupPartial();
        XCEventServerGroupPartial(const XCEventServerGroupPartial&) = delete;
        XCEventServerGroupPartial& operator=(const XCEventServerGroupPartial&) = delete;

        // Starts the thread and waits (bounded) until it runs.
        bool start();
        // Asks the thread to stop and waits at most waitMs for it; true when
        // it stopped (or never ran). Past the wait it is reported and joined
        // all the same when `join` is set.
        bool stop(uint32_t waitMs, bool join = true);
        // The latest valid date of the three into out when it is later than
        // out (or out is invalid).
        void mergeDates(XCDateTime& out) const;
        const std::vector<XCEventDriver*>& events() const { return m_events; }
        int state() const { return m_control.state(); }
        uint64_t passCount() const;

    private:
        static void* threadMain(void* self);
        void run();
        void updateDates(XCEventDriver* event);

        XCWorkerControl m_control;
        std::vector<XCEventDriver*> m_events;
        mutable std::mutex m_mutex;
        std::condition_variable m_wake;
        bool m_stopAsked = false;
        uint64_t m_passes = 0;
        // Guarded by m_mutex: written by the worker, read by lastDates.
        XCDateTime m_lastActivation;
        XCDateTime m_lastDeactivation;
        XCDateTime m_lastAcknowledge;
    };

    // The pause between two passes, and the ceiling of a stop's wait for a
    // pass to end.
    static constexpr uint32_t kPassPauseMs = 1000;
    static const uint32_t kStopWaitMs = 60000;

    XCEventServerGroup();
    virtual ~XCEventServerGroup();
    XCEventServerGroup(const XCEventServerGroup&) = delete;
    XCEventServerGroup& operator=(const XCEventServerGroup&) = delete;

    // Events are not owned.
    void addEvent(XCEventDriver* event) { m_events.push_back(event); }
    const std::vector<XCEventDriver*>& events() const { return m_events; }

    // Starts the worker; true when started (or already running), false for
    // a group without events or a thread that could not be started.
    bool start();
    // Stops and deletes the worker, after its thread has ended; nothing when
    // not started.
    void stop();
    // Sets out to the latest date of the worker when started; leaves it
    // unchanged otherwise. True.
    bool lastDates(XCDateTime& out);
    bool isStarted();
    // The passes the worker has finished (0 when not started).
    uint64_t passCount();
    // The ceiling of the stop's wait before it reports the worker (tests
    // shorten it).
    void setStopWaitMs(uint32_t ms) { m_stopWaitMs = ms; }

private:
    bool m_started = false;
    uint32_t m_stopWaitMs = kStopWaitMs;
    std::vector<XCEventDriver*> m_events;
    std::vector<XCEventServerGroupPartial*> m_workers;
    std::mutex m_groupMutex;
};
