#pragma once

#include "tables/XCXmlTable.h"

class XCEveLoggerData;
class XCEveLoggerInfo;
class EveLoggerDataRecordList;

// The events that field devices record themselves: one row per recorded
// instant, one column per variable, each cell the texts of that variable's
// events at that instant. Records come from a device-event record set
// loaded for the table's period inside writeTable.
class XCXmlTableEVE : public XCXmlTable {
public:
    XCXmlTableEVE() = default;

    int getTableType() const override { return 9; }
    // Settles the period and reads its events whole; false, with the words,
    // when they would hold more than an answer read whole may.
    bool prepareTable(XCString& refusal) override;
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;

    int writeTitle(XCHttpResponse& response);
    int writeTableInfo(XCHttpResponse& response);
    int writeRows(XCHttpResponse& response, const XCEveLoggerInfo& info, EveLoggerDataRecordList& records);

    // Writes a narrow-text event value: an XML fragment of text elements
    // goes out as it parses (re-serialised, so every text in it is
    // escaped); anything else, or a fragment that does not parse, as one
    // escaped "<textStr>".
    static void writeFragment(XCHttpResponse& response, const char* fragment);

private:
    // Whether the devices have data of their own to bound the period.
    bool m_dataKnown = false;
};

// The same table for variables whose records are device logs.
class XCXmlTableLOG : public XCXmlTableEVE {
public:
    int getTableType() const override { return 29; }
};
