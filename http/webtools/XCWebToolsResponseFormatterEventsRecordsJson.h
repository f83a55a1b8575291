#pragma once

#include <cstdint>
#include <memory>

#include "http/webtools/XCWebToolsResponseFormatterEventsRecordsAbstract.h"

class EventInstanceList;
class XCWebToolsJsonWriter;

// The events-records answer as JSON text written straight to the response; records are grouped by
// activation date.
class XCWebToolsResponseFormatterEventsRecordsJson : public XCWebToolsResponseFormatterEventsRecordsAbstract {
public:
    explicit XCWebToolsResponseFormatterEventsRecordsJson(XCProcessHttpRequest* request);
    ~XCWebToolsResponseFormatterEventsRecordsJson();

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
                    bool acknowledgeable, uint8_t& written);

    std::unique_ptr<XCWebToolsJsonWriter> m_writer;
    // An element of the local lists, of the remote lists, was written.
    uint8_t m_localWritten;
    uint8_t m_remoteWritten;
};
