#include "http/webtools/XCWebToolsResponseFormatterEventsRecordsXml.h"

#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "datafiles/recordsets/RemoteEventLoggerDataRecordList.h"
#include "datafiles/recordsets/XCRemoteEventLoggerData.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/webtools/AnswerTexts.h"

XCWebToolsResponseFormatterEventsRecordsXml::XCWebToolsResponseFormatterEventsRecordsXml(
    XCProcessHttpRequest* request)
    : XCWebToolsResponseFormatterEventsRecordsAbstract(request) {}

XCWebToolsResponseFormatterEventsRecordsXml::~XCWebToolsResponseFormatterEventsRecordsXml() = default;

bool XCWebToolsResponseFormatterEventsRecordsXml::begin() {
    answerBeginHeader(m_request, false);
    m_request->writeXmlDeclaration();
    return true;
}

void XCWebToolsResponseFormatterEventsRecordsXml::beginEventsGroup() {
    m_request->writeTag("recordEventsGroup");
}

int XCWebToolsResponseFormatterEventsRecordsXml::endEventsGroup(int nothingOpened) {
    if (!nothingOpened)
        m_request->writeTag("/recordEventsGroup");
    return m_request->finish();
}

void XCWebToolsResponseFormatterEventsRecordsXml::writeTotal(const XCString& name, int activated,
                                                             int acknowledged, int disabled,
                                                             long long duration, bool acknowledgeable) {
    // The name is already escaped: it goes out as it stands.
    XCString text("<record><id>");
    text += name;
    text += "</id>";
    m_request->writeRaw(text.data());
    m_request->writeRaw(("<activated>" + std::string(answerInt(activated).data()) + "</activated>").c_str());
    if (acknowledgeable)
        m_request->writeRaw(
            ("<acknowledge>" + std::string(answerInt(acknowledged).data()) + "</acknowledge>").c_str());
    else
        m_request->writeRaw("<acknowledge></acknowledge>");
    m_request->writeRaw(("<disabled>" + std::string(answerInt(disabled).data()) + "</disabled>").c_str());
    m_request->writeRaw(("<duration>" + std::to_string(duration) + "</duration></record>").c_str());
}

void XCWebToolsResponseFormatterEventsRecordsXml::writeLocalEventsElement(
    const std::vector<EventLoggerDataSummary>& totals) {
    m_request->writeRaw("<localEvents>");
    for (const EventLoggerDataSummary& t : totals)
        writeTotal(localEventName(t.eventId), t.activations, t.acknowledgements, t.deactivations,
                   t.totalSeconds, t.acknowledgeable != 0);
    m_request->writeRaw("</localEvents>");
}

void XCWebToolsResponseFormatterEventsRecordsXml::writeRemoteEventsElement(
    const std::vector<RemoteEventLoggerDataSummary>& totals) {
    m_request->writeRaw("<remoteEvents>");
    for (const RemoteEventLoggerDataSummary& t : totals)
        writeTotal(remoteEventName(t.reference), t.activations, t.acknowledgements, t.deactivations,
                   t.totalSeconds, t.acknowledgeable != 0);
    m_request->writeRaw("</remoteEvents>");
}

void XCWebToolsResponseFormatterEventsRecordsXml::writeRecords(const char* element,
                                                               const EventInstanceList& records, bool remote,
                                                               uint8_t& written) {
    (void)written;
    m_request->writeTag(element);
    // A group stays open until a record of another date comes; tracking it
    // keeps the answer well-formed even for a record without a valid date.
    XCDateTime previous;
    bool open = false;
    for (auto it = records.begin(); it != records.end(); ++it) {
        const EventInstanceRecord& record = **it;
        const RecordTexts texts = recordTexts(record, remote);
        if (!open || record.activationDate != previous) {
            if (open)
                m_request->writeRaw("</record>");
            open = true;
            m_request->writeRaw(("<record><date>" + std::string(texts.date.data()) + "</date>").c_str());
            previous = record.activationDate;
        }
        const XCString name =
            remote ? remoteEventName(static_cast<const RemoteEventLoggerDataRecord&>(record).reference)
                   : localEventName(static_cast<const EventLoggerDataRecord&>(record).eventId);
        XCString text("<event><id>");
        text += name;
        text += "</id>";
        const struct {
            const char* tag;
            const XCString* value;
        } parts[] = {{"group", &texts.group},
                     {"dateAck", &texts.dateAck},
                     {"dateDisabled", &texts.dateDisabled},
                     {"annotation", &texts.annotation},
                     {"annotationAck", &texts.annotationAck},
                     {"annotationDisabled", &texts.annotationDisabled}};
        for (const auto& part : parts) {
            if (part.value->isEmpty())
                continue;
            text += "<";
            text += part.tag;
            text += ">";
            text += *part.value;
            text += "</";
            text += part.tag;
            text += ">";
        }
        text += "</event>";
        m_request->writeRaw(text.data());
    }
    if (open)
        m_request->writeRaw("</record>");
    m_request->writeTag((std::string("/") + element).c_str());
}

void XCWebToolsResponseFormatterEventsRecordsXml::writeLocalEventRecords(
    const EventLoggerDataRecordList& records) {
    uint8_t unused = 0;
    writeRecords("localEvents", records, false, unused);
}

void XCWebToolsResponseFormatterEventsRecordsXml::writeRemoteEventRecords(
    const RemoteEventLoggerDataRecordList& records) {
    uint8_t unused = 0;
    writeRecords("remoteEvents", records, true, unused);
}

void XCWebToolsResponseFormatterEventsRecordsXml::writeUnreadHistories(
    const std::vector<RemoteUnreadHistory>& unread) {
    if (unread.empty())
        return;
    XCString text("<unreadHistories>");
    for (const RemoteUnreadHistory& u : unread) {
        text += "<unreadHistory><engine>";
        text += answerEscaped(u.engine);
        text += "</engine>";
        if (!u.event.isEmpty()) {
            text += "<event>";
            text += answerEscaped(u.event);
            text += "</event>";
        }
        text += "<from>";
        text += answerDateShortest(u.from);
        text += "</from><status>";
        text += answerInt(u.status);
        text += "</status></unreadHistory>";
    }
    text += "</unreadHistories>";
    m_request->writeRaw(text.data());
}
