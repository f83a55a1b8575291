#pragma once

#include <vector>

#include "tables/XCXmlTable.h"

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

    XCXmlTableSTD();

    int getTableType() const override { return 1; }
    // 1 written; 0 when no valid range could be settled (nothing written).
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;
    // The column of the variable with the index of its range; a variable
    // already shown is not added again. Returns 1.
    int addVariable(const XCWString& name, const VariableInfo& info, int rangeIndex);

private:
    // The records of every go-back group merged into the table's set.
    void loadRecords(XCLoggerData& table);
    // The aggregation span of the rows.
    XCTimeSpan aggregationSpan() const;
    void computeTotals(const XCLoggerInfo& info, LoggerDataRecordList& records);
    void writeTitle(XCHttpResponse& response);
    void writeTableInfo(XCHttpResponse& response);
    void writeToolbar(XCHttpResponse& response);
    void writeGroupByButton(XCHttpResponse& response);
    void writePeriodButton(XCHttpResponse& response);
    void writeRows(XCHttpResponse& response, const XCLoggerInfo& info, LoggerDataRecordList& records);

    std::vector<int> m_rangeIndexes; // per column
    int m_smallestRecordPeriod;
    std::vector<SColumn*> m_totals;
    bool m_hasDiscrete;
    bool m_hasPeriodic; // a column other than SAMPLES and DISCRETE
};
