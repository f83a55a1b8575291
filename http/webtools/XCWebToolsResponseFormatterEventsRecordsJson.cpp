#include "http/webtools/XCWebToolsResponseFormatterEventsRecordsJson.h"

#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "datafiles/recordsets/RemoteEventLoggerDataRecordList.h"
#include "http/server/XCProcessHttpRequest.h"
#include "datafiles/recordsets/XCRemoteEventLoggerData.h"
#include "http/webtools/AnswerTexts.h"
#include "http/webtools/XCWebToolsJsonWriter.h"

XCWebToolsResponseFormatterEventsRecordsJson::XCWebToolsResponseFormatterEventsRecordsJson(
    XCProcessHttpRequest* request)
    : XCWebToolsResponseFormatterEventsRecordsAbstract(request), m_writer(new XCWebToolsJsonWriter(request)),
      m_localWritten(0), m_remoteWritten(0) {}

XCWebToolsResponseFormatterEventsRecordsJson::~XCWebToolsResponseFormatterEventsRecordsJson() = default;

bool XCWebToolsResponseFormatterEventsRecordsJson::begin() {
    return m_writer->isBound() && m_writer->beginAnswer();
}

void XCWebToolsResponseFormatterEventsRecordsJson::beginEventsGroup() {
    m_writer->writeRaw("{");
}

int XCWebToolsResponseFormatterEventsRecordsJson::endEventsGroup(int nothingOpened) {
    if (!nothingOpened)
        m_writer->writeRaw("}");
    return m_writer->finish();
}

void XCWebToolsResponseFormatterEventsRecordsJson::writeTotal(const XCString& name, int activated,
                                                              int acknowledged, int disabled,
                                                              long long duration, bool acknowledgeable,
                                                              uint8_t& written) {
    m_writer->writeRaw(written ? ",{" : "{");
    written = 1;
    m_writer->writeMember("id", name.data(), 0, 0);
    m_writer->writeIntMember("activated", activated);
    if (acknowledgeable)
        m_writer->writeIntMember("acknowledge", acknowledged);
    m_writer->writeIntMember("disabled", disabled);
    m_writer->writeMember("duration", std::to_string(duration).c_str(), 1, 1);
    m_writer->writeRaw("}");
}

void XCWebToolsResponseFormatterEventsRecordsJson::writeLocalEventsElement(
    const std::vector<EventLoggerDataSummary>& totals) {
    m_writer->writeRaw("\"localEvents\":[");
    for (const EventLoggerDataSummary& t : totals)
        writeTotal(localEventName(t.eventId), t.activations, t.acknowledgements, t.deactivations,
                   t.totalSeconds, t.acknowledgeable != 0, m_localWritten);
    m_writer->writeRaw("],");
}

void XCWebToolsResponseFormatterEventsRecordsJson::writeRemoteEventsElement(
    const std::vector<RemoteEventLoggerDataSummary>& totals) {
    m_writer->writeRaw("\"remoteEvents\":[");
    for (const RemoteEventLoggerDataSummary& t : totals)
        writeTotal(remoteEventName(t.reference), t.activations, t.acknowledgements, t.deactivations,
                   t.totalSeconds, t.acknowledgeable != 0, m_remoteWritten);
    m_writer->writeRaw("]");
}

void XCWebToolsResponseFormatterEventsRecordsJson::writeRecords(const char* element,
                                                                const EventInstanceList& records, bool remote,
                                                                uint8_t& written) {
    m_writer->writeRaw(("\"" + std::string(element) + "\":[").c_str());
    XCDateTime previous;
    bool open = false;
    for (auto it = records.begin(); it != records.end(); ++it) {
        const EventInstanceRecord& record = **it;
        const RecordTexts texts = recordTexts(record, remote);
        bool firstInGroup = false;
        if (!open || record.activationDate != previous) {
            if (open)
                m_writer->writeRaw("]}");
            m_writer->writeRaw(written ? ",{" : "{");
            written = 1;
            open = true;
            firstInGroup = true;
            m_writer->writeMember("date", texts.date.data(), 0, 0);
            m_writer->writeRaw(",\"records\":[");
            previous = record.activationDate;
        }
        const XCString name =
            remote ? remoteEventName(static_cast<const RemoteEventLoggerDataRecord&>(record).reference)
                   : localEventName(static_cast<const EventLoggerDataRecord&>(record).eventId);
        m_writer->writeRaw(firstInGroup ? "{" : ",{");
        m_writer->writeMember("id", name.data(), 0, 0);
        const struct {
            const char* key;
            const XCString* value;
        } parts[] = {{"group", &texts.group},
                     {"dateAck", &texts.dateAck},
                     {"dateDisabled", &texts.dateDisabled},
                     {"annotation", &texts.annotation},
                     {"annotationAck", &texts.annotationAck},
                     {"annotationDisabled", &texts.annotationDisabled}};
        for (const auto& part : parts)
            if (!part.value->isEmpty())
                m_writer->writeStringMember(part.key, part.value->data());
        m_writer->writeRaw("}");
    }
    if (open)
        m_writer->writeRaw("]}");
    m_writer->writeRaw("]");
}

void XCWebToolsResponseFormatterEventsRecordsJson::writeLocalEventRecords(
    const EventLoggerDataRecordList& records) {
    writeRecords("localEvents", records, false, m_localWritten);
    m_writer->writeRaw(",");
}

void XCWebToolsResponseFormatterEventsRecordsJson::writeRemoteEventRecords(
    const RemoteEventLoggerDataRecordList& records) {
    writeRecords("remoteEvents", records, true, m_remoteWritten);
}

void XCWebToolsResponseFormatterEventsRecordsJson::writeUnreadHistories(
    const std::vector<RemoteUnreadHistory>& unread) {
    if (unread.empty())
        return;
    m_writer->writeRaw(",\"unreadHistories\":[");
    bool first = true;
    for (const RemoteUnreadHistory& u : unread) {
        m_writer->writeRaw(first ? "{" : ",{");
        first = false;
        m_writer->writeWideMember("engine", u.engine.data(), 0);
        if (!u.event.isEmpty())
            m_writer->writeWideMember("event", u.event.data());
        m_writer->writeStringMember("from", answerDateShortest(u.from).data());
        m_writer->writeIntMember("status", u.status);
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("]");
}
