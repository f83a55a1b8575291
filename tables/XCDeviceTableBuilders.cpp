#include "tables/XCDeviceTableBuilders.h"

#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "tables/XCXmlCreatorTableEVE.h"

bool XCDeviceTableBuilders::writeStatusTree(int, int, bool, bool, bool, const XCHttpRequestHeader&,
                                            XCHttpResponse&) {
    return false;
}

bool XCDeviceTableBuilders::writeStatusTable(const std::vector<XCWString>&, int, const XCHttpRequestHeader&,
                                             XCHttpResponse&) {
    return false;
}

bool XCDeviceTableBuilders::writeEventsTable(const std::vector<XCWString>& ids, const XCDateTime& begin,
                                             const XCDateTime& end, int infoFlags, const XCWString& groupBy,
                                             const XCHttpRequestHeader& head, XCHttpResponse& response) {
    XCXmlCreatorTableEVE creator;
    for (const XCWString& id : ids)
        creator.addVariable(id);
    XCString narrowGroupBy;
    wideToUtf8(narrowGroupBy, groupBy);
    creator.setDates(begin, end, infoFlags, narrowGroupBy);
    return creator.writeXml(head, response);
}
