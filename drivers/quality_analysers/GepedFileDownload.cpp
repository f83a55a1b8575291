// The periodic downloads of the GEPED analysers: the analyser's own record
// files fetched by ZModem for a window ("DIF", "SZP") and appended to the
// server's month files of their kind.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/EvaFileHeader.h"
#include "datafiles/XCEveFile.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/quality_analysers/GepedBusCommands.h"
#include "drivers/quality_analysers/GepedDriverParts.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/quality_analysers/GepedEventRecords.h"
#include "drivers/quality_analysers/GepedFileDownload.h"
#include "drivers/quality_analysers/XCGEPEDFileReceiver.h"
#include "foundation/sys/ThreadSupport.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCValue.h"

namespace {

const char* const kGepedKindNames[6] = {"STD", "EVQ", "H24", "STP", "EVE", "WAT"};
const size_t kGepedPathSize = 1024;

// Same name, as many header and record variables, the same header
// variables with equal values.
bool gepedSameHeader(XCStdFile& a, XCStdFile& b) {
    if (std::strncmp(a.getName(), b.getName(), 10) != 0 ||
        a.headerVariableCount() != b.headerVariableCount() ||
        a.recordVariableCount() != b.recordVariableCount())
        return false;
    for (int i = 0; i < a.headerVariableCount(); ++i) {
        if (a.headerVariableCode(i) != b.headerVariableCode(i))
            return false;
        XCValue va, vb;
        a.getHeaderValue(i, va);
        b.getHeaderValue(i, vb);
        if (!(va == vb))
            return false;
    }
    return true;
}

// The same header and the same record codes.
bool gepedSameLayout(XCStdFile& a, XCStdFile& b) {
    if (!gepedSameHeader(a, b))
        return false;
    for (int i = 0; i < a.recordVariableCount(); ++i)
        if (a.recordVariableCode(i) != b.recordVariableCode(i))
            return false;
    return true;
}

void gepedLayoutOf(XCStdFile& received, StdFileLayout& layout, bool evq);

// A new month file with the received file's layout; a file already at the
// path is moved aside first. False also when the received file holds a
// type of value that a new file cannot have (the analyser's file is
// outside input: it must not end the line's thread).
bool gepedCreateLike(const XCWString& path, XCStdFile& received, bool evq) {
    StdFileLayout layout(received.getName(), received.getVersion(), false);
    try {
        gepedLayoutOf(received, layout, evq);
    } catch (const std::exception&) {
        return false;
    }
    XCStdFile::backupFile(path);
    return writeStdFile(path, layout);
}

// The received file's layout; for the TCP analyser's EVQ file (evq) the
// start fraction (362) is declared as 976 and the duration (344) as 977.
void gepedLayoutOf(XCStdFile& received, StdFileLayout& layout, bool evq) {
    for (int i = 0; i < received.headerVariableCount(); ++i) {
        const uint16_t code = received.headerVariableCode(i);
        XCValue value;
        received.getHeaderValue(i, value);
        layout.addHeaderVariable(stdHeaderTypeOfCodeBits(code & 0xF000), code & 0xFFF, value);
    }
    for (int i = 0; i < received.recordVariableCount(); ++i) {
        const uint16_t code = received.recordVariableCode(i);
        const int id = code & 0xFFF;
        if (evq && (id == 362 || id == 344))
            layout.addRecordVariable(2, id == 362 ? 976 : 977);
        else
            layout.addRecordVariable(stdTypeOfCodeBits(code & 0xF000), id);
    }
}

XCDateTime gepedPreviousMonth(const XCDateTime& month) {
    const int m = month.getMonth() == 1 ? 12 : month.getMonth() - 1;
    const int y = month.getMonth() == 1 ? month.getYear() - 1 : month.getYear();
    return XCDateTime(y, m, 1, 0, 0, 0, 0, 0);
}

bool gepedSameMonth(const XCDateTime& a, const XCDateTime& b) {
    return a.getYear() == b.getYear() && a.getMonth() == b.getMonth();
}

// Appends the received file's current record to the month file, its date
// set to t (UTC); false when the record cannot be started or written.
bool gepedCopyRecord(XCStdFile& month, XCStdFile& received, int dateIndex, const XCDateTime& t) {
    if (!month.newRecord())
        return false;
    for (int v = 0; v < received.recordVariableCount(); ++v) {
        if (v == dateIndex) {
            month.setRecordDouble(v, t.toUnixTime());
            continue;
        }
        XCValue value;
        received.getRecordValue(v, value);
        month.setRecordValue(v, value);
    }
    if (received.getExtraValuesType() != 0)
        month.setExtraValues(received.getExtraValue());
    return month.appendRecord() != 0;
}

} // namespace

XCDateTime GepedFileDownload::toDeviceTime(const XCWString& olsonZone, const XCDateTime& utc) {
    if (olsonZone.isEmpty() || olsonZone == XCWString(L"UTC"))
        return utc;
    if (olsonZone == XCWString(L"LTC"))
        return XCDateTime::utcToLocal(utc);
    return XCDateTime::utcToLocalInZone(utc, olsonZone, true);
}

XCDateTime GepedFileDownload::fromDeviceTime(const XCWString& olsonZone, const XCDateTime& device) {
    if (olsonZone.isEmpty() || olsonZone == XCWString(L"UTC"))
        return device;
    if (olsonZone == XCWString(L"LTC"))
        return XCDateTime::localToUtc(device);
    return XCDateTime::localToUtcInZone(device, olsonZone, true);
}

XCWString GepedFileDownload::monthFilePath(const XCDateTime& month, int kind) const {
    wchar_t buffer[kGepedPathSize];
    buffer[0] = 0;
    m_driver.getDataFilePath(buffer, kGepedPathSize, month, static_cast<unsigned>(kind));
    return XCWString(buffer);
}

XCDateTime GepedFileDownload::lastStoredRecord(int kind, const XCDateTime& now) const {
    XCDateTime month(now.getYear(), now.getMonth(), 1, 0, 0, 0, 0, 0);
    for (int i = 0; i < 11; ++i) {
        if (i > 0)
            month = gepedPreviousMonth(month);
        std::unique_ptr<XCFile> file(kind == kEve ? static_cast<XCFile*>(new XCEveFile())
                                                  : static_cast<XCFile*>(new XCStdFile(true)));
        const XCWString path = monthFilePath(month, kind);
        if (!path.isEmpty() && file->open(path, true)) {
            const XCDateTime last = file->lastRecordDate();
            if (last.isValid())
                return last;
        }
    }
    return gepedPreviousMonth(month);
}

int GepedFileDownload::readFileDates(XCDriverConnection* line, int kind, XCDateTime& first,
                                     XCDateTime& last) {
    char command[32];
    std::snprintf(command, sizeof command, "DIFSTD-PROG.%s", kGepedKindNames[kind]);
    XCZelBusTransaction t;
    if (!GepedBus::exchange(line, t, m_station, m_password, command, -1, false) || t.getReceivedCount() <= 30)
        return -1;
    int f[2][6];
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 6; ++i)
            if (!GepedBus::decimalAt(t, 15 + 17 * d + 3 * i, 2, f[d][i]))
                return -1;
    if (f[0][0] == 0 || f[0][1] == 0 || f[1][0] == 0 || f[1][1] == 0)
        return 0;
    for (int d = 0; d < 2; ++d) {
        const int year = f[d][2] < 88 ? 2000 + f[d][2] : 1900 + f[d][2];
        (d == 0 ? first : last) = GepedBus::exactDate(year, f[d][1], f[d][0], f[d][3], f[d][4], f[d][5]);
    }
    return 1;
}

bool GepedFileDownload::requestWindow(XCDriverConnection* line, int kind, const XCDateTime& start,
                                      const XCDateTime& end) {
    char command[80];
    std::snprintf(command, sizeof command,
                  "SZPSTD-PROG.%s%02d/%02d/%02d %02d:%02d:%02d%02d/%02d/%02d %02d:%02d:%02d",
                  kGepedKindNames[kind], start.getDay(), start.getMonth(), (start.getYear() - 2000) % 100,
                  start.getHour(), start.getMinute(), start.getSecond(), end.getDay(), end.getMonth(),
                  (end.getYear() - 2000) % 100, end.getHour(), end.getMinute(), end.getSecond());
    XCZelBusTransaction t;
    return GepedBus::exchange(line, t, m_station, m_password, command, -1, true);
}

int GepedFileDownload::receiveFile(XCDriverConnection* line, XCHttpTaskProgress* progress) {
    sleepMs(m_pauseMs);
    XCGEPEDFileReceiver* receiver = m_transfer.beginReceive(m_workPath, line, m_answerMs, m_startMs);
    if (receiver == nullptr)
        return -1;
    while (receiver->getState() != XCGEPEDTransferWorker::IDLE) {
        if (progress)
            progress->setPercentDone(static_cast<int>(receiver->getStatus().progressPercent()));
        sleepMs(100);
    }
    if (progress) {
        progress->setPercentDone(100);
        sleepMs(250);
    }
    return receiver->getStatus().status(255);
}

int GepedFileDownload::run(int kind, XCDriverConnection* line) {
    XCDateTime now;
    now.setToNowUtc();
    XCDateTime to = now;
    XCDateTime from = m_entry.lastRecordTime.isValid() ? m_entry.lastRecordTime : lastStoredRecord(kind, now);
    int result = 2;
    XCDateTime first, last;
    const int dates = readFileDates(line, kind, first, last);
    if (dates == 0)
        return 2;
    if (dates == 1) {
        first = fromDeviceTime(m_zone, first);
        last = fromDeviceTime(m_zone, last);
    }
    if (dates == 1 && first.isValid() && last.isValid()) {
        // Records from just before the analyser's first one (events from
        // that one on), up to its last one.
        if (from < first)
            from = kind == kEve ? first : first - XCTimeSpan(0, 0, 1, 0, 0, 0);
        if (to > last || to < first)
            to = last;
        if (to <= from)
            return 2;
        const int64_t span =
            static_cast<int64_t>(m_entry.spanCount + 1) * m_entry.alignSpan.getTotalSeconds();
        if ((to - from).getTotalSeconds() > span) {
            to = from + XCTimeSpan(0, 0, 0, static_cast<int32_t>(span), 0, 0);
            result = 1;
        }
    }
    // The window's end: a second before it (serial), after it (TCP).
    const XCTimeSpan second(0, 0, 0, 1, 0, 0);
    if (!requestWindow(line, kind, toDeviceTime(m_zone, from - second),
                       toDeviceTime(m_zone, m_tcp ? to + second : to - second)))
        return 1;
    const int code = receiveFile(line);
    if (code < 0)
        return 2;
    int outcome = result;
    if (code == 6) {
        outcome = 2;
    } else if (code == 5) {
        ++m_entry.spanCount;
    } else if (code != 0) {
        outcome = 1;
    } else if (kind == kEve) {
        convertEventFile(from, to, now);
    } else if (m_tcp && kind == 1) {
        convertEvqFile(from, to, now);
    } else {
        convertRecordFile(kind, from, to, now);
    }
    m_transfer.endReceive();
    return outcome;
}

void GepedFileDownload::convertRecordFile(int kind, const XCDateTime& from, const XCDateTime& to,
                                          const XCDateTime& now) {
    XCStdFile received(true);
    if (!received.open(m_workPath, true))
        return;
    XCDateTime taken;
    const int count = received.recordCount();
    const int dateIndex = received.findRecordVariable(313);
    if (count <= 0) {
        ++m_entry.spanCount;
    } else {
        m_entry.spanCount = 1;
    }
    if (count > 0 && dateIndex >= 0) {
        XCStdFile month;
        XCDateTime monthOf;
        bool open = false;
        for (int i = 0; i < count; ++i) {
            if (!received.readRecord(i))
                continue;
            const XCDateTime t = fromDeviceTime(m_zone, XCDateTime(received.getRecordDouble(dateIndex)));
            if (!t.isValid() || t <= from)
                continue;
            if (!open || !gepedSameMonth(t, monthOf)) {
                month.close();
                monthOf = t;
                open = openMonthLike(month, t, kind, received);
            }
            if (!open || !gepedCopyRecord(month, received, dateIndex, t))
                break;
            taken = t;
        }
        month.close();
    }
    if (m_tcp)
        taken = received.lastRecordDate();
    received.close();
    takeLastRecord(taken, to, now);
}

bool GepedFileDownload::openMonthLike(XCStdFile& month, const XCDateTime& t, int kind, XCStdFile& received) {
    const XCWString path = monthFilePath(t, kind);
    if (path.isEmpty())
        return false;
    if (month.open(path, false)) {
        if (gepedSameLayout(month, received))
            return true;
        month.close();
    }
    return gepedCreateLike(path, received, false) && month.open(path, false);
}

bool GepedFileDownload::openEventMonthLike(XCEveFile& month, const XCDateTime& t, XCEveFile& received) {
    const XCWString path = monthFilePath(t, kEve);
    if (path.isEmpty())
        return false;
    if (month.open(path, false)) {
        if (std::strncmp(month.getName(), received.getName(), 10) == 0 &&
            std::strncmp(month.getDevice(), received.getDevice(), 12) == 0 &&
            month.getYearBase() == received.getYearBase())
            return true;
        month.close();
    }
    backupEveFile(path);
    const EvaFileHeader header(received.getName(), received.getVersion(), received.getDevice(),
                               received.getYearBase());
    return writeEveFile(path, header) && month.open(path, false);
}

void GepedFileDownload::convertEventFile(const XCDateTime& from, const XCDateTime& to,
                                         const XCDateTime& now) {
    XCEveFile received;
    if (!received.open(m_workPath, true))
        return;
    XCDateTime taken;
    const int count = received.recordCount();
    if (count <= 0)
        ++m_entry.spanCount;
    else
        m_entry.spanCount = 1;
    XCEveFile month;
    XCDateTime monthOf;
    bool open = false;
    for (int i = 0; i < count; ++i) {
        if (!received.readRecord(i))
            continue;
        XCDateTime recorded;
        received.getRecordDate(recorded);
        const XCDateTime t = fromDeviceTime(m_zone, recorded);
        if (!t.isValid() || t <= from)
            continue;
        if (!open || !gepedSameMonth(t, monthOf)) {
            month.close();
            monthOf = t;
            open = openEventMonthLike(month, t, received);
        }
        if (!open || !month.newRecord())
            break;
        month.setRecordTime(t.toUnixTime());
        month.setCode(received.code());
        if (!month.appendRecord())
            break;
        taken = t;
    }
    month.close();
    received.close();
    takeLastRecord(taken, to, now);
}

void GepedFileDownload::takeLastRecord(const XCDateTime& taken, const XCDateTime& to, const XCDateTime& now) {
    const XCDateTime limit = now + XCTimeSpan(1, 0, 0, 0, 0, 0);
    m_entry.lastRecordTime = (taken.isValid() && taken > to && taken <= limit) ? taken : to;
}

namespace {

// The month file fits the received EVQ file: the same header, 362 at the
// place of 976, 344 at that of 977, every other code in its place.
bool gepedEvqFits(XCStdFile& month, XCStdFile& received) {
    if (!gepedSameHeader(month, received))
        return false;
    const int start = month.findRecordVariable(976), duration = month.findRecordVariable(977);
    if (start < 0 || duration < 0 || received.findRecordVariable(362) != start ||
        received.findRecordVariable(344) != duration)
        return false;
    for (int i = 0; i < month.recordVariableCount(); ++i)
        if (i != start && i != duration && month.recordVariableCode(i) != received.recordVariableCode(i))
            return false;
    return true;
}

} // namespace

void GepedFileDownload::convertEvqFile(const XCDateTime& from, const XCDateTime& to, const XCDateTime& now) {
    XCStdFile received(true);
    if (!received.open(m_workPath, true))
        return;
    const int count = received.recordCount();
    if (count <= 0)
        ++m_entry.spanCount;
    else
        m_entry.spanCount = 1;
    const int dateIndex = received.findRecordVariable(313);
    const int divisorIndex = received.findRecordVariable(343);
    const int startIndex = received.findRecordVariable(362);
    const int durationIndex = received.findRecordVariable(344);
    XCStdFile month;
    XCDateTime monthOf;
    bool open = false;
    for (int i = 0; count > 0 && dateIndex >= 0 && i < count; ++i) {
        if (!received.readRecord(i))
            continue;
        const XCDateTime d(received.getRecordDouble(dateIndex));
        if (!d.isValid() || d <= from)
            continue;
        // f / 5 of the record divides the start fraction and the duration; a
        // divisor of 0 leaves both out (the record keeps them empty).
        const double f = divisorIndex >= 0 ? received.getRecordDouble(divisorIndex) : 1.0;
        const bool divisible = f / 5 != 0;
        double fraction = 0;
        if (startIndex >= 0 && divisible)
            fraction = received.getRecordDouble(startIndex) / (f / 5) * 1000;
        const int32_t ms = fraction >= 0 && fraction < 1000 ? static_cast<int32_t>(fraction) : 0;
        XCDateTime e = d + XCTimeSpan(0, 0, 0, 0, ms, 0);
        double duration = 0;
        if (durationIndex >= 0 && divisible)
            duration = received.getRecordDouble(durationIndex) / (f / 5) * 1000;
        // The start and duration of a sag, refined from its waveform (which
        // may move the start into the second before).
        if (divisible)
            refineEventStart(received, e, duration);
        if (!open || !gepedSameMonth(e, monthOf)) {
            month.close();
            monthOf = e;
            const XCWString path = monthFilePath(e, 1);
            open = false;
            if (!path.isEmpty() && month.open(path, false)) {
                open = gepedEvqFits(month, received);
                if (!open)
                    month.close();
            }
            if (!open && !path.isEmpty())
                open = gepedCreateLike(path, received, true) && month.open(path, false);
        }
        if (!open || !month.newRecord())
            break;
        for (int v = 0; v < received.recordVariableCount(); ++v) {
            if (v == dateIndex) {
                month.setRecordDouble(v, std::floor(e.toUnixTime()));
            } else if (v == startIndex) {
                if (divisible)
                    month.setRecordDouble(v, e.getMillisecond());
            } else if (v == durationIndex) {
                if (divisible)
                    month.setRecordDouble(v, duration);
            } else {
                XCValue value;
                received.getRecordValue(v, value);
                month.setRecordValue(v, value);
            }
        }
        if (received.getExtraValuesType() != 0) {
            if (received.getExtraValue() == nullptr)
                continue;
            month.setExtraValues(received.getExtraValue());
        }
        month.appendRecord();
    }
    month.close();
    const XCDateTime taken = count > 0 ? received.lastRecordDate() : XCDateTime();
    received.close();
    takeLastRecord(taken, to, now);
}

int GepedFileDownload::runRange(int kind, XCDateTime& begin, XCDateTime& end, XCDriverConnection* line,
                                XCHttpTaskProgress* progress) {
    if (kind < 0 || kind > 5)
        return 2;
    XCDateTime first, last;
    const int dates = readFileDates(line, kind, first, last);
    if (dates == 0)
        return 0;
    if (dates == 1) {
        first = fromDeviceTime(m_zone, first);
        last = fromDeviceTime(m_zone, last);
    }
    if (dates == 1 && first.isValid() && last.isValid()) {
        if (!(begin < last) || !(first < end))
            return 1;
        if (begin < first)
            begin = first - XCTimeSpan(0, 0, 1, 0, 0, 0);
        if (last < end)
            end = last;
    }
    const XCTimeSpan second(0, 0, 0, 1, 0, 0);
    if (!requestWindow(line, kind, toDeviceTime(m_zone, begin - second), toDeviceTime(m_zone, end + second)))
        return 2;
    const int code = receiveFile(line, progress);
    if (code < 0)
        return 2;
    int result = code == 6 ? 2 : code == 5 ? 1 : code != 0 ? 3 : 0;
    if (code == 0) {
        if (kind == kEve)
            addEventRange(begin);
        else if (addRecordRange(kind, begin) <= 0)
            result = 1;
    }
    m_transfer.endReceive();
    return result;
}

int GepedFileDownload::addRecordRange(int kind, const XCDateTime& begin) {
    XCStdFile received(true);
    if (!received.open(m_workPath, true))
        return 1; // nothing to say about a file that does not open
    const int count = received.recordCount();
    const int dateIndex = received.findRecordVariable(313);
    if (count <= 0 || dateIndex < 0)
        return -1;
    int added = 0;
    XCStdFile month;
    XCDateTime monthOf;
    bool open = false;
    for (int i = 0; i < count; ++i) {
        if (!received.readRecord(i))
            continue;
        const XCDateTime t = fromDeviceTime(m_zone, XCDateTime(received.getRecordDouble(dateIndex)));
        if (!t.isValid() || !(begin < t))
            continue;
        if (!open || !gepedSameMonth(t, monthOf)) {
            month.close();
            monthOf = t;
            open = openMonthLike(month, t, kind, received);
        }
        if (!open)
            break;
        if (month.findRecord(t, 0) >= 0)
            continue;
        if (!gepedCopyRecord(month, received, dateIndex, t))
            break;
        ++added;
    }
    return added;
}

void GepedFileDownload::addEventRange(const XCDateTime& begin) {
    XCEveFile received;
    if (!received.open(m_workPath, true))
        return;
    XCEveFile month;
    XCDateTime monthOf;
    bool open = false;
    for (int i = 0, count = received.recordCount(); i < count; ++i) {
        if (!received.readRecord(i))
            continue;
        XCDateTime recorded;
        received.getRecordDate(recorded);
        const XCDateTime t = fromDeviceTime(m_zone, recorded);
        if (!t.isValid() || !(begin < t))
            continue;
        if (!open || !gepedSameMonth(t, monthOf)) {
            month.close();
            monthOf = t;
            open = openEventMonthLike(month, t, received);
        }
        if (!open)
            break;
        // Only events after every one the month file holds: the file keeps
        // its events in time order and none is taken twice.
        if (month.findRecord(t, 1) >= 0)
            continue;
        if (!month.newRecord())
            break;
        month.setRecordTime(t.toUnixTime());
        month.setCode(received.code());
        if (!month.appendRecord())
            break;
    }
}
