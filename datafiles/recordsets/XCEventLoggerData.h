#pragma once

#include <memory>
#include <vector>

#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEventLoggerInfo.h"

// The instances of a list of configured events of this server over a
// period, held in memory for one request: per instance its activation and,
// when they happened, its deactivation and acknowledgement, and per event
// the totals. Each event reads its own monthly event files.
//
// Use: build an info with addEvent, setInfo, reload (or load) a period,
// read records() or summary(). The set holds a use of every event it names
// from setInfo until it is deleted, so reloading the application while the
// set loads frees none of them. A set belongs to the thread that made it.
class XCEventLoggerData {
public:
    XCEventLoggerData();
    XCEventLoggerData(const XCEventLoggerData&) = delete;
    XCEventLoggerData& operator=(const XCEventLoggerData&) = delete;
    virtual ~XCEventLoggerData();

    // Copies the info and resolves its events; unknown events are dropped.
    virtual void setInfo(const XCEventLoggerInfo& info);
    // Asks every event in order for its records of [from, to); false when
    // one failed (the others still load).
    virtual bool load(const XCDateTime& from, const XCDateTime& to, bool withAnnotations);
    // Drops the rows and the totals, then loads.
    bool reload(const XCDateTime& from, const XCDateTime& to, bool withAnnotations);

    EventLoggerDataRecordList& records() { return *m_records; }
    const XCEventLoggerInfo& info() const { return m_info; }
    // The totals per event in order of first appearance among the rows,
    // built on first demand and kept until the next reload.
    const std::vector<EventLoggerDataSummary>& summary();

private:
    XCEventLoggerInfo m_info;
    std::unique_ptr<EventLoggerDataRecordList> m_records;
    std::unique_ptr<std::vector<EventLoggerDataSummary>> m_summary;
};
