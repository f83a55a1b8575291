#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class EventInstanceRecord;
class EventLoggerDataRecordList;
class RemoteEventLoggerDataRecordList;
class XCGuid;
class XCProcessHttpRequest;
struct EventLoggerDataSummary;
struct RemoteEventLoggerDataSummary;
struct RemoteUnreadHistory;

// The shape of the events-records answer (records or totals of local and
// remote events over a period): writeEventsRecords calls these steps; an
// XML and a JSON subclass write them. Formatters live on the stack of their
// entry point and are never deleted through this class.
class XCWebToolsResponseFormatterEventsRecordsAbstract {
public:
    explicit XCWebToolsResponseFormatterEventsRecordsAbstract(XCProcessHttpRequest* request)
        : m_request(request) {}

    virtual bool begin() = 0;
    virtual void beginEventsGroup() = 0;
    // nothingOpened = 1: only the answer is finished. The keep-alive result.
    virtual int endEventsGroup(int nothingOpened) = 0;
    virtual void writeLocalEventsElement(const std::vector<EventLoggerDataSummary>& totals) = 0;
    virtual void writeRemoteEventsElement(const std::vector<RemoteEventLoggerDataSummary>& totals) = 0;
    virtual void writeLocalEventRecords(const EventLoggerDataRecordList& records) = 0;
    virtual void writeRemoteEventRecords(const RemoteEventLoggerDataRecordList& records) = 0;
    // After the remote events: the servers whose history past the copy
    // could not be read for the period; nothing is written when none.
    virtual void writeUnreadHistories(const std::vector<RemoteUnreadHistory>& unread) = 0;

    // The escaped name of an event of this server and of a remote event;
    // empty when the event or its engine is not found.
    static XCString localEventName(const XCGuid& id);
    static XCString remoteEventName(const XCWString& reference);
    // The dates and annotations of one record as the answers write them:
    // empty texts for the parts the record does not have.
    struct RecordTexts {
        XCString date, dateAck, dateDisabled, annotation, annotationAck, annotationDisabled, group;
    };
    // remote: the record is a remote event's, whose groups it carries.
    static RecordTexts recordTexts(const EventInstanceRecord& record, bool remote = false);

protected:
    ~XCWebToolsResponseFormatterEventsRecordsAbstract() = default;

    XCProcessHttpRequest* m_request;
};
