#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "http/server/XCProcessHttpRequest.h"

class XCDateTime;

// GET services/user/: what end-user clients read of the live installation:
// the devices, a device's identity and variables, current values, logged
// records, variable descriptions, event records, the events a device
// logged itself, the record dates around a moment, the events set-up and
// the extended event records. Devices, variables and events the request's
// user has no right to are left out.
class XCProcessHttpRequestGetUser : public XCProcessHttpRequest {
public:
    static XCProcessHttpRequest* create();

    int process() override;

    int answerDevices();
    int answerDeviceInfo();
    int answerVarInfoXml();
    int answerVarInfoJson();
    int answerValues();
    int answerRecordsXml();
    int answerRecordsJson();
    int answerEvents();
    // eventMode: the TEVE and TEVECODE events, else the TLOGCODE log.
    int answerEveLogRecords(bool eventMode);
    int answerNearestRecordDates();
    int answerEventsInfo();
    int answerEventsExtendedXml();

    // The record times nearest to the target, and before and after that
    // nearest one, over every data-file kind the variables keep history in.
    // Each is the invalid date-time when nothing was found.
    static void findNearestRecordDates(const std::vector<XCWString>& variables, const XCDateTime& target,
                                       XCDateTime& nearest, XCDateTime& previous, XCDateTime& next);
};
