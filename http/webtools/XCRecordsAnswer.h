#pragma once

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCProcessHttpRequest;
class XCWebToolsResponseFormatterRecordsAbstract;

// The logged records of a list of variables over a period ("var", "begin",
// "end", "period", "tag"), written through a records formatter. The result
// is the keep-alive result of the finished answer.
int writeRecords(XCProcessHttpRequest* request, XCWebToolsResponseFormatterRecordsAbstract* formatter);
int writeRecordsXml(XCProcessHttpRequest* request);
int writeRecordsJson(XCProcessHttpRequest* request);

// The span in seconds the records are condensed to, for a period code of
// XCQueryPeriod: a positive code as it
// stands; FILE the stored period; ALL the whole period; AUTO by the whole
// days of the period: at most 1 the stored period, up to 10 half an hour,
// up to 31 an hour, more a day.
int recordsAggregationSeconds(int code, const XCDateTime& begin, const XCDateTime& end, int storedSeconds);
// A charging tag of exactly ten hexadecimal digits as the 40-bit number it
// spells; false for any other length.
bool parseChargingTag(const XCWString& text, double& out);
// A "var" reference as the record set reads it: a discriminator scope
// without its ".xdct" ending gets it.
XCWString normalizeRecordsReference(const XCWString& reference);
