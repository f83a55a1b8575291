#pragma once

#include <memory>

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCHttpRequestHeader;
class XCHttpResponse;
class XCXmlTable;

// The answer of services/devices/eventsTable.xml: one table of the events,
// logs or intervals that devices record themselves. The first accepted
// variable's property flags choose the kind (events, intervals, logs); a
// later variable of another kind is refused. A bare device name stands for
// the device's events variable "TEVE". One builder serves one request.
class XCXmlCreatorTableEVE {
public:
    XCXmlCreatorTableEVE();
    ~XCXmlCreatorTableEVE();

    // True when the variable (or device) was accepted.
    bool addVariable(const XCWString& name);
    void setDates(const XCDateTime& begin, const XCDateTime& end, int infoFlags, const XCString& groupBy);
    // Writes the whole answer, head included; false, writing nothing, when
    // no variable was accepted.
    bool writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response);

    XCXmlTable* table() { return m_table.get(); }

private:
    std::unique_ptr<XCXmlTable> m_table;
    int m_infoFlags;
};
