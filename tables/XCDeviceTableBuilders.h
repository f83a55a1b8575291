#pragma once

#include "http/query/XCDeviceStatusBuilders.h"

// The devices service's builders that the table subsystem has: the device
// events table. The status tree and table are not built here, so those
// requests keep their 501 answer.
class XCDeviceTableBuilders : public XCDeviceStatusBuilders {
public:
    XCDeviceTableBuilders() = default;
    ~XCDeviceTableBuilders() override = default;

    bool builds(Document document) const override { return document == EventsTable; }
    bool writeStatusTree(int infoFlags, int treeType, bool showImages, bool showViews, bool showRoot,
                         const XCHttpRequestHeader& head, XCHttpResponse& response) override;
    bool writeStatusTable(const std::vector<XCWString>& devices, int infoFlags,
                          const XCHttpRequestHeader& head, XCHttpResponse& response) override;
    bool writeEventsTable(const std::vector<XCWString>& ids, const XCDateTime& begin, const XCDateTime& end,
                          int infoFlags, const XCWString& groupBy, const XCHttpRequestHeader& head,
                          XCHttpResponse& response) override;
};
