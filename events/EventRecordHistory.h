#pragma once

#include <list>
#include <mutex>

#include "datafiles/recordsets/EventRecordSource.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/TimedMutex.h"
#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCHttpResponse;

// The record history of one event: reads the event's monthly record files
// (".suc" with their ".dat" annotations) back for a period, into an event
// record set or as XML "record" elements.
//
// It holds the event's file mutex, which the event's record writer takes
// too, so a read sees no record half written. The event owns it through a
// shared pointer and the record sets may hold it beyond a reload of the
// application: it needs nothing of the event but its GUID, name and
// acknowledgement setting.
//
// Periods run from `from` (inclusive) to `to` (exclusive), UTC.
class EventRecordHistory : public EventRecordSource {
public:
    EventRecordHistory(const XCGuid& id, const XCWString& name, bool notify);

    TimedMutex& fileMutex() { return m_fileMutex; }
    const XCGuid& eventId() const { return m_id; }

    // The event's records of the period into the set; with withOpenActivation
    // an activation still in progress at `from` is included. An activation of
    // the period whose deactivation or acknowledgement lies after `to` is
    // completed from the month of `to` and the month after it. True when at
    // least one monthly file could be read.
    bool readRecords(EventLoggerDataRecordList& records, const XCDateTime& from, const XCDateTime& to,
                     bool withOpenActivation) override;
    // The records of one file; true when it could be opened. The caller
    // holds the file mutex.
    bool readMonthRecords(EventLoggerDataRecordList& records, const XCDateTime& from, const XCDateTime& to,
                          const XCWString& file);
    // Completes the open rows (instance GUIDs) from the OFF and ACK records
    // at or after date; a row complete is taken off the list. The caller
    // holds the file mutex.
    bool readClosingRecords(EventLoggerDataRecordList& records, const XCDateTime& date, const XCWString& file,
                            std::list<XCGuid>& open);
    // The ON record of an activation in progress at from (searched in the
    // month of from and the month before). The caller holds the file mutex.
    bool readOpenActivation(EventLoggerDataRecordList& records, const XCDateTime& from);
    // The period's records as "<record>" elements (no envelope), written as
    // they are read, a slice of records at a time: the file mutex is held
    // while a slice is read, never while it is written.
    void writeRecordXml(const XCDateTime& from, const XCDateTime& to, XCHttpResponse& response);

    // The record file of the month of the date; empty when no path can be
    // formed.
    XCWString recordFileName(const XCDateTime& month) const;

private:
    XCGuid m_id;
    XCWString m_name;
    bool m_notify;
    TimedMutex m_fileMutex;
};

// The annotation of a record for XML output, escaped exactly once: ON
// annotations are stored escaped (their stored form is normalised so that a
// stray "<" or "&" cannot break the answer), OFF and ACK annotations are
// stored plain and are escaped here.
XCString eventRecordAnnotationXml(const XCString& stored, int value);
