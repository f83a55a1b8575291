#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "datafiles/recordsets/LoggerRecordStream.h"
#include "tables/XCXmlTable.h"

class LoggerDataRecord;
class LoggerDataRecordList;
class XCLoggerData;
class XCLoggerInfo;

// The standard records table: for one calendar span (day, week, month,
// quarter, year or a free range) one row per aggregated record of the
// variables' logged data, one column per variable and the date. Values are
// shown in display units; summed (DIFFERENTIAL) columns get their total in
// the header. A variable with a go-back count is loaded over its own
// shifted range and merged into the same rows. The toolbar moves by the
// span and offers the spans and the aggregation periods as options.
class XCXmlTableSTD : public XCXmlTable {
public:
    // One variable while writeTable loads: its name as the logger reads it
    // (without the go-back marker), as the table shows it, its go-back
    // count and range.
    struct SLoadEntry {
        XCWString loggerName;
        XCWString tableName;
        int goBack = 0;
        int groupIndex = -1;
        int tableIndex = -1;
        XCDateTime begin;
        XCDateTime end;
    };

    // The values (rows times columns) a table of records read in slices
    // shows at most: a longer one is refused in words. Its rows are read
    // and written one at a time, so the bound is what a reader can take
    // in (a week of 16 variables at a 10 s period), not memory.
    static const size_t kShownCellLimit = 1000000;

    XCXmlTableSTD();
    ~XCXmlTableSTD() override;

    int getTableType() const override { return 1; }
    // Settles the range and reads the rows; false, with the refusal's
    // words, past kShownCellLimit.
    bool prepareTable(XCString& refusal) override;
    // 1 written; 0 when no valid range could be settled or the table was
    // refused (nothing written).
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;
    // The column of the variable with the index of its range; a variable
    // already shown is not added again. Returns 1.
    int addVariable(const XCWString& name, const VariableInfo& info, int rangeIndex);

private:
    // The records of every go-back group merged into the table's set;
    // false when the rows would be more than the table may show, or (with
    // wholeLimit set to it) more than a set read whole holds.
    bool loadRecords(XCLoggerData& table, size_t& wholeLimit);
    // The rows are read a slice of the range at a time and condensed as
    // they come while they are written, the go-back columns' over their
    // own ranges: this keeps what reads them; false when the columns'
    // records cannot be read in slices (nothing kept), and full set when
    // the spans give more rows than the table may show.
    bool streamRecords(XCLoggerData& table, const std::vector<SLoadEntry>& entries, bool& full);
    // Hands the rows to the handler: those read into the table's set, or
    // read again from the files a slice at a time.
    typedef std::function<bool(const LoggerDataRecord&)> RowHandler;
    void forEachRow(LoggerDataRecordList* records, const RowHandler& handler);
    // The aggregation span of the rows.
    XCTimeSpan aggregationSpan() const;
    void computeTotals(const XCLoggerInfo& info, LoggerDataRecordList* records);
    void writeTitle(XCHttpResponse& response);
    void writeTableInfo(XCHttpResponse& response);
    void writeToolbar(XCHttpResponse& response);
    void writeGroupByButton(XCHttpResponse& response);
    void writePeriodButton(XCHttpResponse& response);
    void writeRows(XCHttpResponse& response, const XCLoggerInfo& info, LoggerDataRecordList* records);

    std::vector<int> m_rangeIndexes; // per column
    // What prepareTable read: the rows, whether a range was settled, and
    // the refusal.
    std::unique_ptr<XCLoggerData> m_data;
    // The rows read as they are written: the variables to read, the span,
    // and which column of the table each of them fills.
    std::unique_ptr<XCLoggerInfo> m_streamInfo;
    XCDateTime m_streamBegin, m_streamEnd;
    std::vector<LoggerRecordStream::BackRange> m_streamRanges;
    std::vector<std::pair<int, int>> m_streamCells;
    bool m_prepared = false;
    bool m_settled = false;
    bool m_refused = false;
    int m_smallestRecordPeriod;
    std::vector<SColumn*> m_totals;
    bool m_hasDiscrete;
    bool m_hasPeriodic; // a column other than SAMPLES and DISCRETE
};
