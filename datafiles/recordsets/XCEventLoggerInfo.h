#pragma once

#include <memory>
#include <vector>

#include "foundation/codec/XCGuid.h"

class EventRecordSource;

// One event of an event record set: its GUID and, once resolved, a use of
// the configured event, which keeps the event alive while the set holds it.
class XCEventLoggerInfoVar {
public:
    explicit XCEventLoggerInfoVar(const XCGuid& id);
    virtual ~XCEventLoggerInfoVar();

    // Finds the configured event; false when there is none.
    bool resolve();
    bool isResolved() const { return m_event != nullptr; }
    void release() { m_event.reset(); }

    const XCGuid& eventId() const { return m_eventId; }
    const std::shared_ptr<EventRecordSource>& event() const { return m_event; }
    void setEvent(std::shared_ptr<EventRecordSource> event) { m_event = std::move(event); }

private:
    XCGuid m_eventId;
    std::shared_ptr<EventRecordSource> m_event;
};

// The events of an event record set: an ordered list of owned entries, no
// two with the same GUID.
class XCEventLoggerInfo {
public:
    typedef std::vector<std::unique_ptr<XCEventLoggerInfoVar>>::const_iterator const_iterator;

    XCEventLoggerInfo();
    XCEventLoggerInfo(const XCEventLoggerInfo&) = delete;
    XCEventLoggerInfo& operator=(const XCEventLoggerInfo&) = delete;
    virtual ~XCEventLoggerInfo();

    // Appends the event unless it is listed.
    void addEvent(const XCGuid& id);
    // Clears, then copies every entry (GUID and event).
    void assign(const XCEventLoggerInfo& other);
    // Resolves every entry; entries whose event does not exist are removed.
    void resolveEvents();
    // Drops every entry's use of its event.
    void releaseEvents();
    // Releases and deletes every entry.
    void clear();

    int eventCount() const { return static_cast<int>(m_events.size()); }
    const_iterator begin() const { return m_events.begin(); }
    const_iterator end() const { return m_events.end(); }

private:
    std::vector<std::unique_ptr<XCEventLoggerInfoVar>> m_events;
};
