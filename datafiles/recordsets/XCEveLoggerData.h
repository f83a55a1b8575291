#pragma once

#include <memory>

#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "foundation/time/XCDateTime.h"

// The events that devices logged themselves (alarms, trips, movements, log
// codes) for a list of variables over a period, held in memory for one
// request. The set reads no file: it asks each device driver of its
// variables for its events (XCDriver::queryEventHistory), which adds one
// value per event to the row of the event's date. Unlike a logged record
// set, a row may hold several values of one variable, and there is no
// aggregation, go-back or discriminator column.
//
// A set belongs to the thread that made it.
class XCEveLoggerData : public EventHistoryRecordSet {
public:
    // The local variant follows the program's set-up (DriverSettings).
    XCEveLoggerData();
    explicit XCEveLoggerData(bool localVariant);
    XCEveLoggerData(const XCEveLoggerData&) = delete;
    XCEveLoggerData& operator=(const XCEveLoggerData&) = delete;
    ~XCEveLoggerData() override;

    // Takes a copy of the info and binds its variables; variables that
    // cannot be bound are dropped.
    virtual void setInfo(const XCEveLoggerInfo& info);
    // Loads the parts of [begin, end) not loaded yet and selects everything
    // loaded as the window. False when a loader failed or the dates are
    // invalid or reversed (then nothing loads).
    bool setPeriod(const XCDateTime& begin, const XCDateTime& end);
    // Asks every driver of the variables, once each, for its events of
    // [from, to); false when one of them failed (the others still load).
    virtual bool load(const XCDateTime& from, const XCDateTime& to);
    // Drops every row and what was loaded; the info stays.
    void clear();
    // The set holds at most this many cells (rows times variables); rows
    // beyond are refused and the set says it was cut. Unbounded unless set.
    void setCellLimit(size_t cells) { m_cellLimit = cells; }
    size_t cellLimit() const { return m_cellLimit; }
    // Rows were refused because the set was full.
    bool truncated() const { return m_truncated; }
    // setPeriod holding no more cells than what is left of the budget,
    // which then loses what the set holds, so the sets of one answer share
    // one budget. False, the set cut, when the period would hold more.
    bool setPeriodWithin(const XCDateTime& begin, const XCDateTime& end, size_t& budget);

    const XCEveLoggerInfo& info() const { return m_info; }
    EveLoggerDataRecordList& records() { return *m_records; }
    void requestedPeriod(XCDateTime& begin, XCDateTime& end) const;
    void loadedPeriod(XCDateTime& begin, XCDateTime& end) const;

    // What a driver's event query fills.
    int indexOfVariable(const XCWString& name) const override { return m_info.indexOfVariable(name); }
    EveLoggerDataRecord* findOrInsertRecord(const XCDateTime& date) override;

private:
    bool m_local;
    XCEveLoggerInfo m_info;
    std::unique_ptr<EveLoggerDataRecordList> m_records;
    XCDateTime m_loadedBegin, m_loadedEnd;
    XCDateTime m_requestedBegin, m_requestedEnd;
    size_t m_cellLimit = 0;
    bool m_truncated = false;
};
