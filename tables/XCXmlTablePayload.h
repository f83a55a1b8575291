#pragma once

#include <cstddef>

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
    };

    virtual int payloadKind() const = 0;
    virtual const Header* headers(size_t& count) const = 0;
    virtual size_t entryCount(const XCValueComplex& payload) const = 0;
    // The content of one entry's row, between "<row>" and "</row>".
    virtual void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                            const XCValueComplex& payload, size_t entry) = 0;
};
