#pragma once

#include "http/webtools/XCWebToolsResponseFormatterRecordsEveAbstract.h"

// The XML form: "main", "recordGroup" with "device", "record" with
// "dateTime", "field" with "id" and one element per value.
class XCWebToolsResponseFormatterRecordsEveXml final : public XCWebToolsResponseFormatterRecordsEveAbstract {
public:
    explicit XCWebToolsResponseFormatterRecordsEveXml(XCProcessHttpRequest* request)
        : XCWebToolsResponseFormatterRecordsEveAbstract(request) {}

    void begin() override;
    void beginMain() override;
    int endMain(bool nothingOpened) override;
    void beginRecordGroup(const XCString& device) override;
    void endRecordGroup() override;
    void beginRecord(const XCString& date) override;
    void endRecord() override;
    void writeField(const XCString& id, const std::vector<XCValue>& values) override;
};
