/*
 * Connects the devices service to the creators that write its documents. Each write call makes a
 * creator of its own, hands it the request's options and only then calls writeXml, so no state
 * passes from one request to the next. The size estimate goes to the creators' static functions,
 * which need no instance.
 */
#include "tables/XCDeviceTableBuilders.h"

#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "tables/XCXmlCreatorDeviceStatusTree.h"
#include "tables/XCXmlCreatorTableDeviceStatus.h"
#include "tables/XCXmlCreatorTableEVE.h"

bool XCDeviceTableBuilders::writeStatusTree(int infoFlags, int treeType, bool showImages, bool showViews,
                                            bool showRoot, const XCHttpRequestHeader& head,
                                            XCHttpResponse& response) {
    XCXmlCreatorDeviceStatusTree creator;
    creator.setOptions(infoFlags, treeType, showImages, showViews, showRoot);
    return creator.writeXml(head, response) != 0;
}

int64_t XCDeviceTableBuilders::expectedBytes(Document document, bool json) const {
    switch (document) {
    case StatusTree:
        // Only the tree's estimate is told whether the answer will be JSON; the table's takes no
        // such argument.
        return XCXmlCreatorDeviceStatusTree::expectedBytes(json);
    case StatusTable:
        return XCXmlCreatorTableDeviceStatus::expectedBytes();
    // An estimate of 0 claims no room; the events table ends here.
    default:
        return 0;
    }
}

bool XCDeviceTableBuilders::writeStatusTable(const std::vector<XCWString>& devices, int infoFlags,
                                             const XCHttpRequestHeader& head, XCDeviceSight& sight,
                                             XCHttpResponse& response) {
    XCXmlCreatorTableDeviceStatus creator;
    for (const XCWString& device : devices)
        creator.addDevice(device);
    creator.setInfo(infoFlags);
    return creator.writeXml(head, sight, response) != 0;
}

bool XCDeviceTableBuilders::writeEventsTable(const std::vector<XCWString>& ids, const XCDateTime& begin,
                                             const XCDateTime& end, int infoFlags, const XCWString& groupBy,
                                             const XCHttpRequestHeader& head, XCHttpResponse& response) {
    XCXmlCreatorTableEVE creator;
    for (const XCWString& id : ids)
        creator.addVariable(id);
    // The creator takes the grouping as UTF-8, while the request carries it as wide text.
    XCString narrowGroupBy;
    wideToUtf8(narrowGroupBy, groupBy);
    creator.setDates(begin, end, infoFlags, narrowGroupBy);
    return creator.writeXml(head, response);
}
