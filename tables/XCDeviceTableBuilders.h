#pragma once

#include "http/query/XCDeviceStatusBuilders.h"

// The devices service's builders of the table subsystem: the device status
// tree, the device status table and the device events table.
class XCDeviceTableBuilders : public XCDeviceStatusBuilders {
public:
    XCDeviceTableBuilders() = default;
    ~XCDeviceTableBuilders() override = default;

    bool builds(Document) const override { return true; }
    // The status tree and the status table claim what the last one held
    // per device (XCDeviceDocumentRoom); the events table, whose records
    // are read within their own limit, claims nothing.
    int64_t expectedBytes(Document document, bool json) const override;
    bool writeStatusTree(int infoFlags, int treeType, bool showImages, bool showViews, bool showRoot,
                         const XCHttpRequestHeader& head, XCHttpResponse& response) override;
    bool writeStatusTable(const std::vector<XCWString>& devices, int infoFlags,
                          const XCHttpRequestHeader& head, XCDeviceSight& sight,
                          XCHttpResponse& response) override;
    bool writeEventsTable(const std::vector<XCWString>& ids, const XCDateTime& begin, const XCDateTime& end,
                          int infoFlags, const XCWString& groupBy, const XCHttpRequestHeader& head,
                          XCHttpResponse& response) override;
};
