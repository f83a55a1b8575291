#pragma once

#include <vector>

#include "tables/XCXmlTable.h"

class LoggerDataRecordList;
class XCLoggerInfo;

// Quality events counted by duration over a calendar period (day, week,
// month, quarter, year or the requested span): one row per distinct event
// duration, and per variable the number of its events of that duration
// with the range of their values. The toolbar moves by the period and
// offers the other spans.
class XCXmlTableDEVQ : public XCXmlTable {
public:
    struct SDurationCell {
        const SColumn* column;
        double maximum;
        double minimum;
        int count;
    };
    struct SDurationRow {
        double duration; // milliseconds
        int count;
        std::vector<SDurationCell> cells;
    };

    int getTableType() const override { return 5; }
    // Settles the period and reads its records whole; false, with the
    // words, when they would hold more than an answer read whole may.
    bool prepareTable(XCString& refusal) override;
    // 1 written; 0 without a column or without a valid period.
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;

private:
    void settlePeriod();
    void writeTitle(XCHttpResponse& response);
    void writeTableInfo(XCHttpResponse& response);
    void writeToolbar(XCHttpResponse& response);
    void writeRows(XCHttpResponse& response, const XCLoggerInfo& info, LoggerDataRecordList& records);
};
