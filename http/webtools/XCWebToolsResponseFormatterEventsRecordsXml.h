#pragma once

#include <cstdint>
#include <memory>

#include "http/webtools/XCWebToolsResponseFormatterEventsRecordsAbstract.h"

class EventInstanceList;
class XCWebToolsJsonWriter;

// The events-records answer as XML (root "recordEventsGroup"); records are grouped by
// activation date.
class XCWebToolsResponseFormatterEventsRecordsXml : public XCWebToolsResponseFormatterEventsRecordsAbstract {
public:
    explicit XCWebToolsResponseFormatterEventsRecordsXml(XCProcessHttpRequest* request);
    ~XCWebToolsResponseFormatterEventsRecordsXml();

    bool begin() override;
    void beginEventsGroup() override;
    int endEventsGroup(int nothingOpened) override;
    void writeLocalEventsElement(const std::vector<EventLoggerDataSummary>& totals) override;
    void writeRemoteEventsElement(const std::vector<RemoteEventLoggerDataSummary>& totals) override;
    void writeLocalEventRecords(const EventLoggerDataRecordList& records) override;
    void writeRemoteEventRecords(const RemoteEventLoggerDataRecordList& records) override;
    void writeUnreadHistories(const std::vector<RemoteUnreadHistory>& unread) override;

private:
    void writeRecords(const char* element, const EventInstanceList& records, bool remote, uint8_t& written);
    void writeTotal(const XCString& name, int activated, int acknowledged, int disabled, long long duration,
                    bool acknowledgeable);
};
