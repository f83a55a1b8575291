#pragma once

class XCProcessHttpRequest;
class XCWebToolsResponseFormatterEventsRecordsAbstract;

// The records or totals of local and remote events over a period ("id",
// "group", "begin", "end", "totalize"), written through an events-records
// formatter. The result is the keep-alive result of the finished answer.
int writeEventsRecords(XCProcessHttpRequest* request,
                       XCWebToolsResponseFormatterEventsRecordsAbstract* formatter);
int writeEventsRecordsXml(XCProcessHttpRequest* request);
int writeEventsRecordsJson(XCProcessHttpRequest* request);
