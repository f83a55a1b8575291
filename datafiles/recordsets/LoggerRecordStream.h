#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

class LoggerDataRecord;
class PeriodAccumulator;
class XCLoggerData;

// The records of a list of variables over a period, read a slice of the
// period at a time, so that an answer of any length holds at most one
// slice's raw rows: each slice is loaded as XCLoggerData loads a period
// (the devices read their own files), and its rows are handed on at once,
// as they are or condensed to a period exactly as
// XCLoggerData::recordsForPeriod and summaryRecord condense the whole.
//
// Only variables whose devices read any part of a period alike can be
// read so (isSliceable): plain device variables, or such variables asked
// some periods back ("GOBACK@n:device.variable"), without a scope or a
// discrete sample mode beside condensed ones; the others are read whole by
// XCLoggerData. Go-back variables are read by their plain names over their
// earlier period, a part of the stream of its own: the parts, whose periods
// may not overlap, are read one after the other in date order, a slice at
// a time, their rows handed on at their own dates as XCLoggerData puts
// them in one set (rows of one date made one).
//
// One stream serves one request on its thread.
class LoggerRecordStream {
public:
    // Raw cells (rows times variables) one slice holds at most, about: what
    // an answer holds while it waits for its client (about 1 MiB).
    static const size_t kDefaultSliceCells = 8192;

    // The period the variables looking back `back` periods are read over
    // (0: the plain names), when it is not the one XCLoggerData reads them
    // over ([begin, end), moved back that many periods).
    struct BackRange {
        int back;
        XCDateTime begin, end;
    };

    LoggerRecordStream(const XCLoggerInfo& info, const XCDateTime& begin, const XCDateTime& end,
                       const std::vector<BackRange>& ranges = std::vector<BackRange>());
    ~LoggerRecordStream();
    LoggerRecordStream(const LoggerRecordStream&) = delete;
    LoggerRecordStream& operator=(const LoggerRecordStream&) = delete;

    // The cells of a slice of the streams made from now on (the daemon's
    // tests make them small to show that slices add up to the whole).
    static void setDefaultSliceCells(size_t cells);
    // Asked before each slice is read, on the reading thread: false ends the
    // stream there (the request's answer is cut: a reload waits for it).
    // Installed by the layer that serves the requests; null: none.
    using SliceWatch = bool (*)();
    static void setSliceWatch(SliceWatch watch);

    bool isSliceable() const;
    // The variables as bound (those that cannot be bound are dropped), in
    // the order of the rows' cells.
    const XCLoggerInfo& info() const;
    // The records' own interval: the shortest a device gave so far, loading
    // the first slices that hold any record when none was loaded yet; the
    // largest span when no record is in the period.
    XCTimeSpan interval();

    // Hands every row of the period condensed to the period (as they are
    // when the period is not longer than the records' interval), in date
    // order, to the handler; origin anchors periods of a fixed length (an
    // invalid one: the epoch). False when the handler asked to stop.
    bool forEachRow(const XCTimeSpan& period, const XCDateTime& origin,
                    const std::function<bool(const LoggerDataRecord&)>& handler);
    // Puts the rows forEachRow hands (condensed to the period, with periods
    // of a fixed length counted from the epoch) into the raw list of the
    // set, the cells of each row as the pairs (column of the stream, column
    // of the set) say, and gives the list the interval that makes
    // recordsForPeriod(period) answer it as it is. False, with the list
    // left as it came, when the rows would hold more than cellLimit values
    // of those columns: told by the span before a record is read, or
    // counted as they come.
    bool fillCondensed(XCLoggerData& set, const std::vector<std::pair<int, int>>& cells,
                       const XCTimeSpan& period, size_t cellLimit);
    // Whether the rows of the period could hold more than cellLimit values
    // of that many columns, told by the span and the records' interval
    // before a record is read (a device that records more often later can
    // give more).
    bool spanExceeds(const XCTimeSpan& period, size_t columns, size_t cellLimit);
    // The rows fillCondensed puts into a set of columns cells, one at a
    // time in date order without a set: rows of one date made one, a
    // condensed period's row even when no value came of it, a row as read
    // only when it holds a value. False when the handler asked to stop.
    bool forEachSetRow(const std::vector<std::pair<int, int>>& cells, int columns, const XCTimeSpan& period,
                       const std::function<bool(const LoggerDataRecord&)>& handler);
    // The words of the refusal of an answer ("table", "graph") whose parts
    // ("rows", "points") would hold more than limit values.
    static XCString tooLongRefusal(const char* answer, const char* parts, size_t limit);
    // The one row condensing every variable over the rows of the period,
    // dated as its first row; false (and nothing handed) when the period
    // holds no row.
    bool summary(const std::function<void(const LoggerDataRecord&)>& handler);

private:
    // The variables read over one period, by their plain names, and the
    // columns of the stream each of them fills (a part column may fill
    // more than one).
    struct Part {
        std::unique_ptr<LoggerRecordStream> stream;
        std::vector<std::pair<int, int>> columns; // (column of the part, column of the stream)
    };
    // Splits the bound variables into their parts; a variable that cannot
    // be read by a part leaves the stream unsliceable.
    void makeParts(const std::vector<BackRange>& ranges);
    // The raw rows of every part, in date order, as one set holds them.
    bool forEachPartRow(const std::function<bool(const LoggerDataRecord&)>& handler);
    // Loads the next slice into m_slice; false past the end.
    bool loadNextSlice();
    XCTimeSpan sliceSpan() const;
    // One accumulator per variable, of its sample mode; false when a
    // variable tells none.
    bool accumulatorsOf(std::vector<PeriodAccumulator>& out) const;
    // Calls the handler for every raw row of the current slice that is its
    // own (a row a device put before the slice belongs to the slice before,
    // one after it to the next; the first and the last slices keep theirs).
    template <typename Handler> bool forSliceRows(Handler handler);
    // The same over every slice from the current one on.
    template <typename Handler> bool forEachSlice(Handler handler);

    XCLoggerInfo m_info;
    XCDateTime m_begin, m_end;
    XCDateTime m_sliceBegin, m_sliceEnd;
    XCDateTime m_nextBegin;
    // The variables as bound, for the streams's life, and the slice read
    // last.
    std::unique_ptr<XCLoggerData> m_bound;
    std::unique_ptr<XCLoggerData> m_slice;
    // The current slice's rows have not been handed on yet.
    bool m_sliceFresh = false;
    size_t m_sliceCells;
    int m_recordSeconds;
    XCTimeSpan m_interval;
    // The parts of a stream of go-back variables or of periods of their
    // own, in date order; none for a stream of plain names over its period.
    std::vector<Part> m_parts;
    bool m_composed = false;
    // Every variable has its part and the parts' periods do not overlap.
    bool m_partsFit = false;
    // Some variable looks back: condensed periods of a fixed length count
    // from the first record, as XCLoggerData counts them then.
    bool m_looksBack = false;
};
