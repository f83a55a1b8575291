#pragma once

#include <vector>

#include "tables/XCXmlTable.h"

class LoggerDataRecord;
class LoggerDataRecordList;
class XCLoggerInfo;
class XCValueComplex;

// The frame of the tables that show one logged instant (harmonics,
// waveforms, the samples of quality events): the record nearest the
// requested time (or now) over the columns' devices, loaded for one second;
// a title with its date; the kind's table information; a toolbar whose back
// and next buttons step to the records just before and after it; then the
// kind's rows from the first record of that second.
class XCXmlTableInstant : public XCXmlTable {
public:
    // A row of samples by date: the samples there with their columns.
    struct SDateRow {
        XCDateTime date;
        std::vector<double> values;
        std::vector<const SColumn*> columns;
    };
    // Puts each sample (date and value, paired as far as both lists go)
    // into the row of its date among the rows (ascending, one per date),
    // making the row when there is none; invalid dates are passed over.
    static void addDateSamples(std::vector<SDateRow>& rows, const std::vector<XCDateTime>& dates,
                               const std::vector<double>& values, const SColumn* column);
    // Writes the date rows: the row id and "DATE" column with the date to
    // the millisecond (the microsecond too when asked) and the pattern, then
    // the samples in display units, with or without their order weights.
    // The rows end at the first "<row>" that cannot be written.
    static void writeDateRows(XCHttpResponse& response, const std::vector<SDateRow>& rows, bool microseconds,
                              const char* pattern, bool withOrderWeights);

    bool showsOneInstant() const override { return true; }
    // 1 when the body was written; 0, writing nothing, without a column.
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;

    // The records closest before and after the shown one, set by
    // writeTable (only with TOOLBAR); invalid when there is none.
    const XCDateTime& getPreviousRecordDate() const { return previousRecordDate; }
    const XCDateTime& getNextRecordDate() const { return nextRecordDate; }

protected:
    // "<title>" with the shown record's date; only with TABLEINFO and a
    // shown record.
    virtual void writeTitle(XCHttpResponse& response, const XCLoggerInfo& info,
                            const LoggerDataRecord* shown);
    virtual void writeTableInfo(XCHttpResponse& response) = 0;
    // The rows of the shown record (never null); cells are found by the
    // columns' positions in the record set.
    virtual void writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                           const LoggerDataRecord& shown) = 0;

    // "<tableInfo>", the first header (its id, the width of one column, the
    // caption elements, locked), the columns' headers with units,
    // "</tableInfo>"; only with TABLEINFO.
    void writeTableInfoWithFirstHeader(XCHttpResponse& response, const char* id, const char* caption);
    // The payload of the column's cell in the record when it is of the
    // kind; null otherwise.
    static const XCValueComplex* cellPayload(const XCLoggerInfo& info, const LoggerDataRecord& record,
                                             const SColumn& column, int kind);
    // "<column><id>" the column "</id><text><textValue>" the value with the
    // column's display decimals "</textValue></text>", its order weight
    // when asked, "</column>". The value is already in display units.
    static void writeValueColumn(XCHttpResponse& response, const SColumn& column, double shown,
                                 bool withOrderWeight);

    XCDateTime nextRecordDate;
    XCDateTime previousRecordDate;
};

// True when the text starts with the prefix; rest is then what follows it.
bool startsWithPrefix(const XCWString& text, const wchar_t* prefix, XCWString& rest);
// "IDS_%05d" as a header text of a column.
XCString headerTextId(int textId);
