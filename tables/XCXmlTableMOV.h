#pragma once

#include "tables/XCXmlTable.h"

class XCEveLoggerInfo;
class EveLoggerDataRecordList;

// The device-event records that carry intervals: one row per interval
// with its begin, its end and its duration; ends in another state than the
// normal ones get a status image, and an incomplete or inconsistent
// interval shows a red text in place of its duration.
class XCXmlTableMOV : public XCXmlTable {
public:
    XCXmlTableMOV();

    int getTableType() const override { return 10; }
    // Settles the period and reads its movements whole; false, with the
    // words, when they would hold more than an answer read whole may.
    bool prepareTable(XCString& refusal) override;
    int writeTable(const XCHttpRequestHeader& request, XCHttpResponse& response) override;

    int writeTitle(XCHttpResponse& response);
    int writeTableInfo(XCHttpResponse& response);
    int writeRows(XCHttpResponse& response, const XCEveLoggerInfo& info, EveLoggerDataRecordList& records);
};
