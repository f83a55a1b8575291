#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/time/XCDateTime.h"

class LoggerDataRecord;
class LoggerDataRecordList;

// The records that the devices stored for a list of variables over a
// period, held in memory for one request. The set reads no file itself: it
// asks each device driver of its variables to load the period
// (XCDriver::queryHistory) and fills the columns that ask for a value some
// periods back itself. The first list holds the rows as delivered (the raw
// list); further lists hold the same rows condensed to one period each.
//
// A set belongs to the thread that made it and shares nothing with other
// sets. Its lists hold at most cellLimit() cells each (rows times
// variables); rows beyond that are refused and the load reports failure.
class XCLoggerData : public HistoryRecordSet {
public:
    // The cells a list may hold unless setCellLimit says otherwise.
    static const size_t kDefaultCellLimit = 4000000;
    // The limit of the sets made from now on (the daemon's tests make it
    // small to show what a set past it answers).
    static void setDefaultCellLimit(size_t cells);
    // The cells a set read whole for one answer (records, a table, a graph
    // of variables that cannot be read a slice at a time) holds at most:
    // what an answer in flight may take, about 8 MiB, a value held costing
    // about 100 bytes with its share of its row and lists; the default
    // limit when that is smaller.
    static const size_t kAnswerCellLimit = 80000;
    static size_t answerCellLimit();
    // The words of the refusal of an answer whose records ("records", "table's
    // records"), read whole, would hold more than limit values: only a
    // shorter span holds fewer, as they are held before they are condensed.
    static XCString tooLongRefusal(const char* records, size_t limit);

    XCLoggerData();
    XCLoggerData(const XCLoggerData&) = delete;
    XCLoggerData& operator=(const XCLoggerData&) = delete;
    ~XCLoggerData() override;

    // Takes a copy of the info and binds its variables; variables that
    // cannot be bound are dropped. Rows already present are not touched.
    virtual void setInfo(const XCLoggerInfo& info);
    // Loads the parts of [begin, end) not loaded yet and selects everything
    // loaded as the raw window. False when a loader failed, rows were
    // refused, or the dates are invalid or reversed (then nothing loads).
    bool setPeriod(const XCDateTime& begin, const XCDateTime& end);
    // Asks the devices and the go-back loader for the records of [from, to).
    virtual bool load(const XCDateTime& from, const XCDateTime& to);

    // The raw list when the period is not longer than its interval; else the
    // list condensed to that period, built on first demand. The list
    // belongs to the set and lives until the next load that adds rows.
    LoggerDataRecordList* recordsForPeriod(const XCTimeSpan& period);
    // One row condensing every variable over the raw rows of [from, to);
    // null when there is none. It belongs to the set.
    LoggerDataRecord* summaryRecord(const XCDateTime& from, const XCDateTime& to);

    XCDateTime firstRecordDate() const;
    // Deletes every condensed list.
    void clearAggregates();
    // Deletes every list and the summary and forgets what was loaded.
    void clear();

    const XCLoggerInfo& info() const { return m_info; }
    // Every variable is a bound device variable its own device reads (no
    // scope, no go-back part): a period loaded in parts gives the rows of
    // the whole.
    bool readsDeviceRecordsOnly() const;
    LoggerDataRecordList& rawRecords() const { return *m_recordLists.front(); }
    XCDateTime loadedBegin() const { return m_loadedBegin; }
    XCDateTime loadedEnd() const { return m_loadedEnd; }
    XCDateTime requestedBegin() const { return m_requestedBegin; }
    XCDateTime requestedEnd() const { return m_requestedEnd; }
    // Rows were refused because a list was full.
    bool truncated() const;
    void setCellLimit(size_t cells);
    size_t cellLimit() const { return m_cellLimit; }

    // What a device driver's history query fills.
    XCTimeSpan getRecordPeriod() const override;
    void setRecordPeriod(const XCTimeSpan& period) override;
    std::vector<Requested> requestedVariables(XCDriver& driver) override;
    Row* findOrInsertRecord(const XCDateTime& time) override;

private:
    size_t maximumRows() const;
    void newRawList();

    XCLoggerInfo m_info;
    std::vector<std::unique_ptr<LoggerDataRecordList>> m_recordLists;
    XCDateTime m_loadedBegin, m_loadedEnd;
    XCDateTime m_requestedBegin, m_requestedEnd;
    std::unique_ptr<LoggerDataRecord> m_summary;
    XCDateTime m_summaryBegin, m_summaryEnd;
    size_t m_cellLimit;
};
