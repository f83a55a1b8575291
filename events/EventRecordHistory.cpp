/*
 * Reads an event's monthly record files for a period, either into a record set or as XML.
 * readRecords holds the file mutex throughout: it can first look back for an activation open at
 * the start, then reads each month of the period, then searches after the end for records that
 * complete rows still open. writeRecordXml instead takes the mutex slice by slice and sends
 * between slices. Reading a month stops at the first date at or past the end, so records must lie
 * in date order within a file.
 */
#include "events/EventRecordHistory.h"

#include "datafiles/XCEventFile.h"
#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "drivers/framework/DataFileNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlEscape.h"
#include "http/wire/XCHttpResponse.h"

namespace {

const int kPathSize = 1024;

// A record file opened read-only for one read; closed when it goes.
struct MonthFile {
    XCEventFile file;
    bool opened = false;
    // An empty path or a failed open leaves opened false, and the destructor then closes nothing.
    explicit MonthFile(const XCWString& path) { opened = !path.isEmpty() && file.open(path, true) == 1; }
    ~MonthFile() {
        if (opened)
            file.close();
    }
};

} // namespace

XCString eventRecordAnnotationXml(const XCString& stored, int value) {
    XCString out;
    // An ON text is unescaped first: escaping its stored form directly would turn an escaped
    // ampersand into a doubly escaped one.
    if (value == EventInstanceList::kActivation) {
        XCString plain;
        unescapeXmlUtf8(plain, stored);
        escapeXmlUtf8(out, plain);
    } else {
        escapeXmlUtf8(out, stored);
    }
    return out;
}

EventRecordHistory::EventRecordHistory(const XCGuid& id, const XCWString& name, bool notify)
    : m_id(id), m_name(name), m_notify(notify) {}

XCWString EventRecordHistory::recordFileName(const XCDateTime& month) const {
    wchar_t path[kPathSize];
    // Keeps the result an empty string if no path is written, which MonthFile takes as not opened.
    path[0] = 0;
    formatDataFilePath(path, kPathSize, currentDataFolder(), m_name, month, L"suc");
    return XCWString(path);
}

bool EventRecordHistory::readMonthRecords(EventLoggerDataRecordList& records, const XCDateTime& from,
                                          const XCDateTime& to, const XCWString& file) {
    MonthFile month(file);
    if (!month.opened)
        return false;
    XCEventFile& f = month.file;
    // A negative index means nothing to read from an opened file, so the result is still true. The
    // dates are tested again below, so the index is only a starting point.
    const int first = f.findRecord(from, 1);
    if (first < 0)
        return true;
    const int count = f.recordCount();
    for (int i = first; i < count; ++i) {
        if (f.readRecord(i) != 1)
            continue;
        const XCDateTime date = f.getDate();
        if (date < from)
            continue;
        if (date >= to)
            break;
        records.addRecord(m_id, f.getEventId(), date, f.getValue(), f.getAnnotation(), m_notify ? 1 : 0);
    }
    return true;
}

bool EventRecordHistory::readClosingRecords(EventLoggerDataRecordList& records, const XCDateTime& date,
                                            const XCWString& file, std::list<XCGuid>& open) {
    MonthFile month(file);
    if (!month.opened)
        return false;
    XCEventFile& f = month.file;
    const int first = f.findRecord(date, 1);
    if (first < 0)
        return true;
    const int count = f.recordCount();
    for (int i = first; i < count && !open.empty(); ++i) {
        if (f.readRecord(i) != 1)
            continue;
        const XCDateTime recordDate = f.getDate();
        const int value = f.getValue();
        if (recordDate < date ||
            (value != EventInstanceList::kDeactivation && value != EventInstanceList::kAcknowledgement))
            continue;
        const XCGuid instance = f.getEventId();
        const EventLoggerDataRecord* row =
            records.addRecord(m_id, instance, recordDate, value, f.getAnnotation(), m_notify ? 1 : 0);
        if (row == nullptr)
            continue;
        // A row is complete when its duration is known and, if it can be acknowledged, its
        // acknowledgement time too; one with OFF read but ACK still to come stays on the list.
        const bool closed =
            row->durationSeconds != -1 && (row->acknowledgeable == 0 || row->ackSeconds != -1);
        if (!closed)
            continue;
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (*it == row->instanceId) {
                open.erase(it);
                break;
            }
        }
    }
    return true;
}

bool EventRecordHistory::readOpenActivation(EventLoggerDataRecordList& records, const XCDateTime& from) {
    for (int offset = 0; offset >= -1; --offset) {
        MonthFile month(recordFileName(dataFileMonth(from, offset)));
        if (!month.opened)
            continue;
        XCEventFile& f = month.file;
        int index = f.findRecord(from, 1);
        if (index < 0)
            index = f.recordCount() - 1;
        for (; index >= 0; --index) {
            if (f.readRecord(index) != 1)
                continue;
            const XCDateTime date = f.getDate();
            if (date >= from)
                continue;
            const int value = f.getValue();
            // Walking back, the nearest ON or OFF decides. With from at 10:00, an OFF at 09:55
            // means nothing is in progress, while an ON at 09:50 with no OFF before 10:00 is
            // added; an ACK is passed over.
            if (value == EventInstanceList::kDeactivation)
                return true;
            if (value == EventInstanceList::kActivation) {
                records.addRecord(m_id, f.getEventId(), date, value, f.getAnnotation(), m_notify ? 1 : 0);
                return true;
            }
        }
    }
    return true;
}

bool EventRecordHistory::readRecords(EventLoggerDataRecordList& records, const XCDateTime& from,
                                     const XCDateTime& to, bool withOpenActivation) {
    if (!from.isValid() || !to.isValid())
        return false;
    // The helpers called below take no lock of their own and need this one.
    std::lock_guard<TimedMutex> hold(m_fileMutex);
    if (withOpenActivation)
        readOpenActivation(records, from);
    bool anyRead = false;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= to;
         month = dataFileMonth(month, 1)) {
        if (readMonthRecords(records, from, to, recordFileName(month)))
            anyRead = true;
    }
    std::list<XCGuid> open;
    // Rows of other events in the set are left alone. An ON at 23:50 with the period ending at
    // 00:00 and the OFF at 00:10 has duration -1 here and is completed below.
    for (const auto& entry : records) {
        const EventLoggerDataRecord& row = static_cast<const EventLoggerDataRecord&>(*entry);
        if (!(row.eventId == m_id))
            continue;
        if (row.durationSeconds == -1 || (row.acknowledgeable != 0 && row.ackSeconds == -1))
            open.push_back(row.instanceId);
    }
    if (!open.empty()) {
        readClosingRecords(records, to, recordFileName(to), open);
        if (!open.empty()) {
            // The month after is the last one searched; a row still open then keeps its -1.
            const XCDateTime next = dataFileMonth(to, 1);
            readClosingRecords(records, next, recordFileName(next), open);
        }
    }
    return anyRead;
}

void EventRecordHistory::writeRecordXml(const XCDateTime& from, const XCDateTime& to,
                                        XCHttpResponse& response) {
    if (!from.isValid() || !to.isValid())
        return;
    // Records read under the lock before the slice is written.
    static const int kSliceRecords = 512;
    XCString slice;
    slice.setGrowthPolicy(XCString::GrowthLarge);
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= to;
         month = dataFileMonth(month, 1)) {
        // next is the record index kept from slice to slice; -1 asks for a search in a month not
        // begun yet.
        int next = -1;
        bool monthDone = false;
        while (!monthDone) {
            slice = "";
            {
                std::lock_guard<TimedMutex> hold(m_fileMutex);
                MonthFile file(recordFileName(month));
                if (!file.opened)
                    break;
                XCEventFile& f = file.file;
                if (next < 0)
                    next = f.findRecord(from, 1);
                if (next < 0)
                    break;
                // The file is opened afresh for each slice and its count read again, so records
                // appended while the last slice was being sent are included.
                const int count = f.recordCount();
                monthDone = true;
                for (int read = 0; next < count; ++next) {
                    // Tested before record next is read, so the following slice begins with it.
                    // 1200 matching records go out as 512, 512 and 176.
                    if (read == kSliceRecords) {
                        monthDone = false;
                        break;
                    }
                    if (f.readRecord(next) != 1)
                        continue;
                    const XCDateTime date = f.getDate();
                    if (date < from)
                        continue;
                    if (date >= to)
                        break;
                    ++read;
                    const int value = f.getValue();
                    char id[40];
                    f.getEventId().toText(id);
                    slice += "<record><eventId>";
                    slice += id;
                    slice += "</eventId><annotation>";
                    slice += eventRecordAnnotationXml(f.getAnnotation(), value);
                    slice += "</annotation><value>";
                    slice += value == 1 ? "ON" : value == 2 ? "OFF" : value == 4 ? "ACK" : "NONE";
                    slice += "</value><date>";
                    XCString compact;
                    formatDateTimeCompact(compact, date, false, false);
                    slice += compact;
                    slice += "</date></record>";
                }
            }
            // Written with the mutex released, so a slow client does not hold up the record
            // writer; a failed write ends the whole output.
            if (!slice.isEmpty() && !response.writeString(slice))
                return;
        }
    }
}
