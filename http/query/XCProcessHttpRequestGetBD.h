#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "http/server/XCProcessHttpRequest.h"

class LoggerDataRecord;
class XCLoggerInfo;

// GET services/bd/: the bulk-data interface of clients that copy the
// server's history into a database of their own. The devices, the logged
// variables with the kind of record file each is stored in, the logged
// records of a set of variables, the event codes of the devices' own event
// logs and the recorded instances of events. Every answer needs the system
// area, and each device, variable and event it names needs the right on its
// own device or events group: what the user may not see is left out as if
// it did not exist.
class XCProcessHttpRequestGetBD : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerDeviceInfo();
    int answerVarInfo();
    int answerRecords();
    int answerRecordsEve();
    int answerEvents();

    // One record of records.xml: its date and one field per set cell, in
    // the info's order; fieldIds holds the variable part of each reference
    // (UTF-8), one per variable of the info. Always true.
    bool writeRecord(const XCLoggerInfo& info, const LoggerDataRecord& record,
                     const std::vector<XCString>& fieldIds);

    // The record kind of a variable's selection-type bits (bits 32 and 33
    // in high): the first match of the list of a variable found by its
    // driver's id (byVar false) or named by a var parameter (byVar true);
    // null when none matches.
    static const wchar_t* recordKindOf(uint32_t low, uint32_t high, bool byVar);

private:
    int answerStatus(int status);
};
