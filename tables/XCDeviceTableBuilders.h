#pragma once

#include "http/query/XCDeviceStatusBuilders.h"

// The devices service's builders of the table subsystem: the device status
// tree, the device status table and the device events table.
class XCDeviceTableBuilders : public XCDeviceStatusBuilders {
public:
    XCDeviceTableBuilders() = default;
    ~XCDeviceTableBuilders() override = default;

    bool builds(Document) const override { return true; }
    bool writeStatusTree(int infoFlags, int treeType, bool showImages, bool showViews, bool showRoot,
                         const XCHttpRequestHeader& head, XCHttpResponse& response) override;
    int64_t expectedStatusTreeBytes(bool json) const override;
    bool writeStatusTable(const std::vector<XCWString>& devices, int infoFlags,
                          const XCHttpRequestHeader& head, XCDeviceSight& sight,
                          XCHttpResponse& response) override;
    bool writeEventsTable(const std::vector<XCWString>& ids, const XCDateTime& begin, const XCDateTime& end,
                          int infoFlags, const XCWString& groupBy, const XCHttpRequestHeader& head,
                          XCHttpResponse& response) override;
};
