#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

// One occurrence (instance) of an event: its activation and, once they
// happened, its deactivation and acknowledgement with their annotations.
class EventInstanceRecord {
public:
    EventInstanceRecord() = default;
    virtual ~EventInstanceRecord() = default;

    XCGuid instanceId;
    XCDateTime activationDate;
    XCString annotation;
    XCString ackAnnotation;
    XCString deaAnnotation;
    // Whole seconds from the activation; -1 until it happened.
    int32_t ackSeconds = -1;
    int32_t durationSeconds = -1;
    // The event's acknowledgement setting given with the activation.
    uint8_t acknowledgeable = 0;
};

// The totals of one event over the instances of a set.
struct EventInstanceTotals {
    int64_t totalSeconds = 0;
    int activations = 0;
    int deactivations = 0;
    int acknowledgements = 0;
    uint8_t acknowledgeable = 0;

    // Counts one instance: every row an activation; a duration a
    // deactivation; an acknowledgement only for an acknowledgeable event.
    void add(const EventInstanceRecord& row);
};

// The instances of a set in ascending activation date, with a map from
// instance GUID to row. Kinds of a record: 1 activation, 2 deactivation,
// 4 acknowledgement.
class EventInstanceList {
public:
    static const int kActivation = 1;
    static const int kDeactivation = 2;
    static const int kAcknowledgement = 4;

    typedef std::list<std::unique_ptr<EventInstanceRecord>> Rows;
    typedef Rows::const_iterator const_iterator;

    EventInstanceList();
    EventInstanceList(const EventInstanceList&) = delete;
    EventInstanceList& operator=(const EventInstanceList&) = delete;
    virtual ~EventInstanceList();

    const_iterator begin() const { return m_rows.begin(); }
    const_iterator end() const { return m_rows.end(); }
    size_t size() const { return m_rows.size(); }
    // Deletes every row and the map.
    void clear();

protected:
    // Places the new row before the first row activated at the same date or
    // later, searching from the last insertion when the date allows; the
    // map keeps the first row of an instance GUID.
    EventInstanceRecord* insertActivation(std::unique_ptr<EventInstanceRecord> row);
    // Completes the instance's row with a deactivation or acknowledgement;
    // null when the set does not hold the instance, or for an
    // acknowledgement (and a deactivation when deactivationNeedsActivation)
    // of a row without a valid activation date.
    EventInstanceRecord* complete(const XCGuid& instance, const XCDateTime& date, int kind,
                                  const XCString& text, bool deactivationNeedsActivation);

private:
    Rows m_rows;
    std::map<XCGuid, EventInstanceRecord*> m_byInstance;
    Rows::iterator m_hint;
};
