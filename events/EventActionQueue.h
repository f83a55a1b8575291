#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/sys/XCWorkerControl.h"
#include "foundation/text/XCStringT.h"

// What the mail and SMS queues share: queued groups, one sender thread,
// retries and the drop events. A group is one text to a set of
// destinations (addresses or phone numbers), cut into one or more pieces
// by the kind of queue. Each destination receives the pieces in order; a
// piece that fails stops that destination for this try, and the other
// destinations are still served. A group that is not complete is tried
// again after the retry interval, three tries in all, and is then dropped
// with the queue's drop event; so is the oldest group when more groups
// than the queue's limit are waiting, and every group left at shutdown.
//
// Producers only take the lock to append a group: the sender thread sends
// and waits without it. The thread is started by the first group (a
// test-and-set under the lock) and runs until shutdown.
class EventActionQueue {
public:
    // Tries of a group before it is dropped.
    static constexpr int kTries = 3;

    EventActionQueue();
    // Stops the thread; the kinds call shutdown in their destructors first.
    virtual ~EventActionQueue();
    EventActionQueue(const EventActionQueue&) = delete;
    EventActionQueue& operator=(const EventActionQueue&) = delete;

    // Queues a group and returns its number; 0 when the queue is shut down
    // (the group is then dropped with the drop event).
    int queueGroup(const std::vector<XCString>& destinations, const XCString& subject,
                   const std::vector<XCString>& pieces);

    // Stops the sender thread and drops every group still queued with one
    // drop event each. True when the thread has ended within timeoutMs;
    // past it the wait is reported and goes on until the thread has ended
    // (a send ends within its own time-outs). The queue then takes groups
    // again and starts a new thread for them; meanwhile new groups are
    // dropped at once.
    bool shutdown(uint32_t timeoutMs);

    size_t groupCount() const;

    // The pause between two tries of a group (about 10 s); tests shorten it.
    static void setRetryIntervalMs(uint32_t ms);
    static uint32_t retryIntervalMs();

protected:
    // Sends one piece to one destination; true when it went out. Called by
    // the sender thread without the lock.
    virtual bool sendPiece(const XCString& destination, const XCString& subject, const XCString& piece) = 0;
    // The most groups kept waiting.
    virtual int sizeQueue() const = 0;
    // Posts the kind's drop event (the queue's lock is not held).
    virtual void postDropEvent() = 0;
    // "eMail" or "SMS", for the log.
    virtual const wchar_t* kindName() const = 0;

private:
    struct Group {
        int number = 0;
        int retry = 0; // raised by 10 per failed try; above 29 the group is dropped
        std::vector<XCString> destinations;
        XCString subject;
        std::vector<XCString> pieces;
        std::vector<std::vector<bool>> sent; // [destination][piece]
        uint64_t nextTryMs = 0;              // monotonic
    };

    static void* run(void* self);
    void loop();
    // One try of a group taken from the list; false when the try was cut by
    // a stop.
    bool tryGroup(Group& work);
    size_t trimLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::list<std::shared_ptr<Group>> m_groups;
    int m_counter = 0;
    bool m_threadStarted = false;
    bool m_stopping = false;
    XCWorkerControl m_control;
};
