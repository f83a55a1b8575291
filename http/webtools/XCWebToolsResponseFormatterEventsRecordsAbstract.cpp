#include "http/webtools/XCWebToolsResponseFormatterEventsRecordsAbstract.h"

#include "datafiles/recordsets/EventInstanceList.h"
#include "datafiles/recordsets/RemoteEventLoggerDataRecordList.h"
#include "foundation/time/XCTimeSpan.h"
#include "http/webtools/AnswerTexts.h"
#include "http/webtools/XCEventsCatalog.h"

XCString XCWebToolsResponseFormatterEventsRecordsAbstract::localEventName(const XCGuid& id) {
    const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
    XCEventsCatalog::LocalEvent event;
    if (catalog == nullptr || !catalog->findEventById(id, event))
        return XCString();
    return answerEscaped(event.name);
}

XCString XCWebToolsResponseFormatterEventsRecordsAbstract::remoteEventName(const XCWString& reference) {
    const XCEventsCatalog* catalog = XCEventsCatalog::getInstance();
    if (catalog == nullptr)
        return XCString();
    return answerEscaped(catalog->remoteEventName(reference));
}

XCWebToolsResponseFormatterEventsRecordsAbstract::RecordTexts
XCWebToolsResponseFormatterEventsRecordsAbstract::recordTexts(const EventInstanceRecord& record,
                                                              bool remote) {
    RecordTexts out;
    out.date = answerDateShortest(record.activationDate);
    if (record.acknowledgeable && record.ackSeconds > 0)
        out.dateAck =
            answerDateShortest(record.activationDate + XCTimeSpan(0, 0, 0, record.ackSeconds, 0, 0));
    if (record.durationSeconds > 0)
        out.dateDisabled =
            answerDateShortest(record.activationDate + XCTimeSpan(0, 0, 0, record.durationSeconds, 0, 0));
    out.annotation = answerEscaped(record.annotation);
    out.annotationAck = answerEscaped(record.ackAnnotation);
    out.annotationDisabled = answerEscaped(record.deaAnnotation);
    if (remote)
        out.group = answerEscaped(static_cast<const RemoteEventLoggerDataRecord&>(record).group);
    return out;
}
