#include "datafiles/recordsets/XCEventLoggerData.h"

#include "datafiles/recordsets/EventRecordSource.h"

XCEventLoggerData::XCEventLoggerData() : m_records(new EventLoggerDataRecordList(&m_info)) {}

XCEventLoggerData::~XCEventLoggerData() {
    m_summary.reset();
    m_records.reset();
    m_info.clear();
}

void XCEventLoggerData::setInfo(const XCEventLoggerInfo& info) {
    m_info.assign(info);
    m_info.resolveEvents();
}

bool XCEventLoggerData::load(const XCDateTime& from, const XCDateTime& to, bool withAnnotations) {
    bool result = true;
    for (const auto& entry : m_info) {
        // A copy of the use: the entry's own may be released meanwhile.
        const std::shared_ptr<EventRecordSource> event = entry->event();
        if (!event || !event->readRecords(*m_records, from, to, withAnnotations))
            result = false;
    }
    return result;
}

bool XCEventLoggerData::reload(const XCDateTime& from, const XCDateTime& to, bool withAnnotations) {
    m_records->clear();
    m_summary.reset();
    return load(from, to, withAnnotations);
}

const std::vector<EventLoggerDataSummary>& XCEventLoggerData::summary() {
    if (m_summary)
        return *m_summary;
    m_summary.reset(new std::vector<EventLoggerDataSummary>());
    for (const auto& row : *m_records) {
        const EventLoggerDataRecord& r = static_cast<const EventLoggerDataRecord&>(*row);
        EventLoggerDataSummary* totals = nullptr;
        for (EventLoggerDataSummary& s : *m_summary)
            if (s.eventId == r.eventId) {
                totals = &s;
                break;
            }
        if (!totals) {
            m_summary->emplace_back();
            totals = &m_summary->back();
            totals->eventId = r.eventId;
            totals->acknowledgeable = r.acknowledgeable;
        }
        totals->add(r);
    }
    return *m_summary;
}
