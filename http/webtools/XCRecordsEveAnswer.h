#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCProcessHttpRequest;
class XCEveLoggerData;
class XCWebToolsResponseFormatterRecordsEveAbstract;

// The events (mode 0: the variables TEVE and TEVECODE) or logs (mode 1:
// TLOG and TLOGCODE; any mode above 1 is taken as 0) that devices keep
// themselves, for the period "begin" to "end" of the query and each device
// "id" (repeatable) the user may see, grouped by device and by record date.
// Needs the system right; 404 without a valid period; begin equal to end
// means the day that begins there.
int writeRecordsEve(int mode, XCProcessHttpRequest* request,
                    XCWebToolsResponseFormatterRecordsEveAbstract& formatter);
int writeRecordsEveJson(XCProcessHttpRequest* request, int mode);
int writeRecordsEveXml(XCProcessHttpRequest* request, int mode);

// One device's group of the loaded records; references are the variables'
// references (device, ".", variable) in the order of the loaded info.
void writeEveRecordGroup(int mode, const XCWString& deviceName,
                         XCWebToolsResponseFormatterRecordsEveAbstract& formatter, XCEveLoggerData& data,
                         const std::vector<XCString>& references);

// A narrow text value (an XML fragment of text elements such as
// "<textId>IDS_00012</textId>") as the JSON of an element "textValue" that
// holds per fragment element, at position i, that element with "val" (its
// text, or copies of its children) and "order" (i). False, out unchanged,
// when the fragment does not parse or holds no element.
bool textValueToJson(const XCString& fragment, const char* objectName, XCString& out);
