#pragma once

#include <cstddef>
#include <vector>

#include "tables/XCXmlTable.h"

class LoggerDataRecordList;
class XCLoggerInfo;
class XCValueComplex;

// The frame of the tables that list the entries of a structured payload
// stored in periodic records (fire entries, movement counts, busy times):
// a centred title with the period, the kind's headers, the period toolbar,
// then one row per payload entry, record by record and column by column.
// The kinds give their payload kind, their headers and the content of one
// entry's row.
class XCXmlTablePayload : public XCXmlTable {
public:
    // Settles the period and reads its records whole; false, with the
    // words, when they would hold more than an answer read whole may.
    bool prepareTable(XCString& refusal) override;
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;

    int writeTitle(XCHttpResponse& response);
    // "<tableInfo>" with the kind's headers; only with TABLEINFO, 0 otherwise.
    int writeTableInfo(XCHttpResponse& response);
    // The rows of the list's selected window; a failed "<row>" skips that
    // entry only.
    int writeRows(XCHttpResponse& response, const XCLoggerInfo& info, LoggerDataRecordList& records);

protected:
    struct Header {
        const char* id;
        const char* size;
        int textId;
        const char* extraText; // a literal text after the caption, or null
        bool descending;       // "<orderBy>DESCENDING</orderBy>"
        bool withUnit = false; // " (" headerUnit ")" after the caption, when not empty
    };

    virtual int payloadKind() const = 0;
    virtual const Header* headers(size_t& count) const = 0;
    virtual size_t entryCount(const XCValueComplex& payload) const = 0;
    // Whether the entry passes the kind's filters; all do here.
    virtual bool keepsEntry(const XCValueComplex& payload, size_t entry) const {
        (void)payload;
        (void)entry;
        return true;
    }
    // The content of one entry's row, between "<row>" and "</row>";
    // position is the column's place in the table, from 0.
    virtual void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                            const XCValueComplex& payload, size_t entry) = 0;
    // The unit text of the headers marked withUnit (UTF-8); false when it
    // cannot be had, which leaves the whole table information out.
    virtual bool headerUnit(XCString& unit) const {
        unit = XCString();
        return true;
    }
    // Sees the loaded records before anything is written (a kind that
    // offers their values as filter options collects them here).
    virtual void inspectRecords(const XCLoggerInfo& info, LoggerDataRecordList& records) {
        (void)info;
        (void)records;
    }
    // The head of a filter button: the button with the text id and image,
    // and its parameters (the period, the columns and the groupBy), before
    // its options.
    void writeFilterButtonHead(XCHttpResponse& response, int textId, const wchar_t* image);
    // The title's opening text, escaped into its first "<textStr>":
    // "<HTML><P align='CENTER'>" here.
    virtual XCString titleOpening() const;
    // Whether the title names the columns' devices, one per line, above the
    // period.
    virtual bool titleNamesDevices() const { return false; }

    // The payloads of the kind in the loaded records' cells, record by
    // record in date order, column by column in table order.
    void payloadCells(const XCLoggerInfo& info, LoggerDataRecordList& records,
                      std::vector<const XCValueComplex*>& payloads) const;

    // The unit text (UTF-8) of a variable of the device of the first
    // column, in its display units; false when the device, the variable or
    // its information cannot be had.
    bool firstDeviceVariableUnit(const wchar_t* variable, XCString& unit) const;
    // "<id>" compact date (and "_position" when position is 0 or more)
    // "</id><size>-5</size>".
    static void writeRowId(XCHttpResponse& response, const XCDateTime& date, int position);
    // A date column: the date with the pattern and its order weight, or
    // only the order weight 0 for an invalid date.
    static void writeDateColumn(XCHttpResponse& response, const char* id, const XCDateTime& date,
                                const char* pattern);
    // A whole-number column: "%d" of the value with no decimals, ordered by
    // weight.
    static void writeIntegerColumn(XCHttpResponse& response, const char* id, int32_t value, double weight);
    // The "<option>" of a radio button whose value is the text id's text
    // (param 0: plain text id; else the text id with the integer), with its
    // parameter elements.
    static void writeTextIdOption(XCHttpResponse& response, bool checked, int textId, int param,
                                  const char* params);
};

// The escaped "<name>value</name>" of a filter.
XCString tableFilterElement(const char* name, const XCString& value);
