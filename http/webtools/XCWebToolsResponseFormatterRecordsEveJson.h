#pragma once

#include "http/webtools/XCWebToolsResponseFormatterRecordsEveAbstract.h"

// The JSON form, written straight into the answer: {"main":[{"device":..,
// "records":[{"dateTime":..,"fields":[{"id":..,"values":[..]}]}]}]}.
class XCWebToolsResponseFormatterRecordsEveJson final : public XCWebToolsResponseFormatterRecordsEveAbstract {
public:
    explicit XCWebToolsResponseFormatterRecordsEveJson(XCProcessHttpRequest* request)
        : XCWebToolsResponseFormatterRecordsEveAbstract(request) {}

    void begin() override;
    void beginMain() override;
    int endMain(bool nothingOpened) override;
    void beginRecordGroup(const XCString& device) override;
    void endRecordGroup() override;
    void beginRecord(const XCString& date) override;
    void endRecord() override;
    void writeField(const XCString& id, const std::vector<XCValue>& values) override;

private:
    bool m_groupWritten = false;
    bool m_recordWritten = false;
    bool m_fieldWritten = false;
};
