#pragma once

#include "datafiles/recordsets/EventInstanceList.h"

class XCRemoteEventLoggerInfo;

// An instance of an event of another server, named by its reference text.
class RemoteEventLoggerDataRecord : public EventInstanceRecord {
public:
    XCWString reference;
    // The names of the event's groups as its own server gives them ("" for
    // an event of no group).
    XCWString group;
};

// The totals of one event of another server.
struct RemoteEventLoggerDataSummary : EventInstanceTotals {
    XCWString reference;
};

// The instances of a remote event record set, in ascending activation date.
// The remote-engine drivers add the records they download here.
class RemoteEventLoggerDataRecordList : public EventInstanceList {
public:
    explicit RemoteEventLoggerDataRecordList(const XCRemoteEventLoggerInfo* info) : m_info(info) {}

    // As EventLoggerDataRecordList::addRecord; a deactivation too needs a
    // row with a valid activation date.
    RemoteEventLoggerDataRecord* addRecord(const XCWString& reference, const XCGuid& instance,
                                           const XCDateTime& date, int kind, const XCString& text,
                                           uint8_t acknowledgeable);

    const XCRemoteEventLoggerInfo* info() const { return m_info; }

private:
    const XCRemoteEventLoggerInfo* m_info;
};
