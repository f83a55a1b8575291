#pragma once

#include "datafiles/recordsets/EventInstanceList.h"

class XCEventLoggerInfo;

// An instance of an event of this server.
class EventLoggerDataRecord : public EventInstanceRecord {
public:
    XCGuid eventId;
};

// The totals of one event of this server.
struct EventLoggerDataSummary : EventInstanceTotals {
    XCGuid eventId;
};

// The instances of an event record set, in ascending activation date. The
// event readers add their records here.
class EventLoggerDataRecordList : public EventInstanceList {
public:
    explicit EventLoggerDataRecordList(const XCEventLoggerInfo* info) : m_info(info) {}

    // Kind 1 adds a row for the instance; kinds 2 and 4 complete the row of
    // the instance. The row created or completed; null when nothing was
    // taken.
    EventLoggerDataRecord* addRecord(const XCGuid& event, const XCGuid& instance, const XCDateTime& date,
                                     int kind, const XCString& text, uint8_t acknowledgeable);

    const XCEventLoggerInfo* info() const { return m_info; }

private:
    const XCEventLoggerInfo* m_info;
};
