// The GEPED serial driver's periodic downloads: the analyser's own record
// files fetched by ZModem for a window ("DIF", "SZP") and appended to the
// server's month files of their kind.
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
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCGEPEDFileReceiver.h"
#include "foundation/sys/ThreadSupport.h"
#include "model/values/XCValue.h"

namespace {

const char* const kGepedKindNames[XCDriverDeviceGEPED::kFileKinds] = {"STD", "EVQ", "H24",
                                                                      "STP", "EVE", "WAT"};
const size_t kGepedPathSize = 1024;

// Same name, same header variables with equal values, same record codes.
bool gepedSameLayout(XCStdFile& a, XCStdFile& b) {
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
    for (int i = 0; i < a.recordVariableCount(); ++i)
        if (a.recordVariableCode(i) != b.recordVariableCode(i))
            return false;
    return true;
}

void gepedLayoutOf(XCStdFile& received, StdFileLayout& layout);

// A new month file with the received file's layout; a file already at the
// path is moved aside first. False also when the received file holds a
// type of value that a new file cannot have (the analyser's file is
// outside input: it must not end the line's thread).
bool gepedCreateLike(const XCWString& path, XCStdFile& received) {
    StdFileLayout layout(received.getName(), received.getVersion(), false);
    try {
        gepedLayoutOf(received, layout);
    } catch (const std::exception&) {
        return false;
    }
    XCStdFile::backupFile(path);
    return writeStdFile(path, layout);
}

void gepedLayoutOf(XCStdFile& received, StdFileLayout& layout) {
    for (int i = 0; i < received.headerVariableCount(); ++i) {
        const uint16_t code = received.headerVariableCode(i);
        XCValue value;
        received.getHeaderValue(i, value);
        layout.addHeaderVariable(stdHeaderTypeOfCodeBits(code & 0xF000), code & 0xFFF, value);
    }
    for (int i = 0; i < received.recordVariableCount(); ++i) {
        const uint16_t code = received.recordVariableCode(i);
        layout.addRecordVariable(stdTypeOfCodeBits(code & 0xF000), code & 0xFFF);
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

} // namespace

XCDateTime XCDriverDeviceGEPED::toDeviceTime(const XCDateTime& utc) const {
    if (olsonZone.isEmpty() || olsonZone == XCWString(L"UTC"))
        return utc;
    if (olsonZone == XCWString(L"LTC"))
        return XCDateTime::utcToLocal(utc);
    return XCDateTime::utcToLocalInZone(utc, olsonZone, true);
}

XCDateTime XCDriverDeviceGEPED::fromDeviceTime(const XCDateTime& device) const {
    if (olsonZone.isEmpty() || olsonZone == XCWString(L"UTC"))
        return device;
    if (olsonZone == XCWString(L"LTC"))
        return XCDateTime::localToUtc(device);
    return XCDateTime::localToUtcInZone(device, olsonZone, true);
}

XCWString XCDriverDeviceGEPED::monthFilePath(const XCDateTime& month, int kind) const {
    wchar_t buffer[kGepedPathSize];
    buffer[0] = 0;
    getDataFilePath(buffer, kGepedPathSize, month, static_cast<unsigned>(kind));
    return XCWString(buffer);
}

XCDateTime XCDriverDeviceGEPED::lastStoredRecord(int kind, const XCDateTime& now) const {
    XCDateTime month(now.getYear(), now.getMonth(), 1, 0, 0, 0, 0, 0);
    for (int i = 0; i < 11; ++i) {
        if (i > 0)
            month = gepedPreviousMonth(month);
        std::unique_ptr<XCFile> file(kind == EVE ? static_cast<XCFile*>(new XCEveFile())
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

int XCDriverDeviceGEPED::readFileDates(XCDriverConnection* line, int kind, XCDateTime& first,
                                       XCDateTime& last) {
    char command[32];
    std::snprintf(command, sizeof command, "DIFSTD-PROG.%s", kGepedKindNames[kind]);
    XCZelBusTransaction t;
    if (!GepedBus::exchange(line, t, stationNumber, readPassword, command, -1, false) ||
        t.getReceivedCount() <= 30)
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

bool XCDriverDeviceGEPED::requestWindow(XCDriverConnection* line, int kind, const XCDateTime& start,
                                        const XCDateTime& end) {
    char command[80];
    std::snprintf(command, sizeof command,
                  "SZPSTD-PROG.%s%02d/%02d/%02d %02d:%02d:%02d%02d/%02d/%02d %02d:%02d:%02d",
                  kGepedKindNames[kind], start.getDay(), start.getMonth(), (start.getYear() - 2000) % 100,
                  start.getHour(), start.getMinute(), start.getSecond(), end.getDay(), end.getMonth(),
                  (end.getYear() - 2000) % 100, end.getHour(), end.getMinute(), end.getSecond());
    XCZelBusTransaction t;
    return GepedBus::exchange(line, t, stationNumber, readPassword, command, -1, true);
}

int XCDriverDeviceGEPED::receiveFile(XCDriverConnection* line) {
    sleepMs(transferPauseMs);
    XCGEPEDFileReceiver* receiver = transfer.beginReceive(workPath, line, transferAnswerMs, transferStartMs);
    if (receiver == nullptr)
        return -1;
    while (receiver->getState() != XCGEPEDTransferWorker::IDLE)
        sleepMs(100);
    return receiver->getStatus().status(255);
}

int XCDriverDeviceGEPED::downloadRecordFile(int kind, XCDriverConnection* line) {
    if (!isHistoric() || kind < 0 || kind >= kFileKinds || kind == EVE)
        return 2;
    return downloadKind(kind, line);
}

int XCDriverDeviceGEPED::downloadEventFile(XCDriverConnection* line) {
    if (!isHistoric())
        return 2;
    return downloadKind(EVE, line);
}

int XCDriverDeviceGEPED::downloadKind(int kind, XCDriverConnection* line) {
    GEPEDDownloadEntry& entry = downloads[kind];
    XCDateTime now;
    now.setToNowUtc();
    XCDateTime to = now;
    XCDateTime from = entry.lastRecordTime.isValid() ? entry.lastRecordTime : lastStoredRecord(kind, now);
    int result = 2;
    XCDateTime first, last;
    const int dates = readFileDates(line, kind, first, last);
    if (dates == 0)
        return 2;
    if (dates == 1) {
        first = fromDeviceTime(first);
        last = fromDeviceTime(last);
    }
    if (dates == 1 && first.isValid() && last.isValid()) {
        // Records from just before the analyser's first one (events from
        // that one on), up to its last one.
        if (from < first)
            from = kind == EVE ? first : first - XCTimeSpan(0, 0, 1, 0, 0, 0);
        if (to > last || to < first)
            to = last;
        if (to <= from)
            return 2;
        const int64_t span = static_cast<int64_t>(entry.spanCount + 1) * entry.alignSpan.getTotalSeconds();
        if ((to - from).getTotalSeconds() > span) {
            to = from + XCTimeSpan(0, 0, 0, static_cast<int32_t>(span), 0, 0);
            result = 1;
        }
    }
    const XCTimeSpan second(0, 0, 0, 1, 0, 0);
    if (!requestWindow(line, kind, toDeviceTime(from - second), toDeviceTime(to - second)))
        return 1;
    const int code = receiveFile(line);
    if (code < 0)
        return 2;
    int outcome = result;
    if (code == 6) {
        outcome = 2;
    } else if (code == 5) {
        ++entry.spanCount;
    } else if (code != 0) {
        outcome = 1;
    } else if (kind == EVE) {
        convertEventFile(from, to, now);
    } else {
        convertRecordFile(kind, from, to, now);
    }
    transfer.endReceive();
    return outcome;
}

void XCDriverDeviceGEPED::convertRecordFile(int kind, const XCDateTime& from, const XCDateTime& to,
                                            const XCDateTime& now) {
    GEPEDDownloadEntry& entry = downloads[kind];
    XCStdFile received(true);
    if (!received.open(workPath, true))
        return;
    XCDateTime taken;
    const int count = received.recordCount();
    const int dateIndex = received.findRecordVariable(313);
    if (count <= 0) {
        ++entry.spanCount;
    } else {
        entry.spanCount = 1;
    }
    if (count > 0 && dateIndex >= 0) {
        XCStdFile month;
        XCDateTime monthOf;
        bool open = false;
        for (int i = 0; i < count; ++i) {
            if (!received.readRecord(i))
                continue;
            const XCDateTime t = fromDeviceTime(XCDateTime(received.getRecordDouble(dateIndex)));
            if (!t.isValid() || t <= from)
                continue;
            if (!open || !gepedSameMonth(t, monthOf)) {
                month.close();
                monthOf = t;
                open = openMonthLike(month, t, kind, received);
            }
            if (!open || !month.newRecord())
                break;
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
            if (!month.appendRecord())
                break;
            taken = t;
        }
        month.close();
    }
    received.close();
    const XCDateTime limit = now + XCTimeSpan(1, 0, 0, 0, 0, 0);
    entry.lastRecordTime = (taken.isValid() && taken > to && taken <= limit) ? taken : to;
}

bool XCDriverDeviceGEPED::openMonthLike(XCStdFile& month, const XCDateTime& t, int kind,
                                        XCStdFile& received) {
    const XCWString path = monthFilePath(t, kind);
    if (path.isEmpty())
        return false;
    if (month.open(path, false)) {
        if (gepedSameLayout(month, received))
            return true;
        month.close();
    }
    return gepedCreateLike(path, received) && month.open(path, false);
}

bool XCDriverDeviceGEPED::openEventMonthLike(XCEveFile& month, const XCDateTime& t, XCEveFile& received) {
    const XCWString path = monthFilePath(t, EVE);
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

void XCDriverDeviceGEPED::convertEventFile(const XCDateTime& from, const XCDateTime& to,
                                           const XCDateTime& now) {
    GEPEDDownloadEntry& entry = downloads[EVE];
    XCEveFile received;
    if (!received.open(workPath, true))
        return;
    XCDateTime taken;
    const int count = received.recordCount();
    if (count <= 0)
        ++entry.spanCount;
    else
        entry.spanCount = 1;
    XCEveFile month;
    XCDateTime monthOf;
    bool open = false;
    for (int i = 0; i < count; ++i) {
        if (!received.readRecord(i))
            continue;
        XCDateTime recorded;
        received.getRecordDate(recorded);
        const XCDateTime t = fromDeviceTime(recorded);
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
    const XCDateTime limit = now + XCTimeSpan(1, 0, 0, 0, 0, 0);
    entry.lastRecordTime = (taken.isValid() && taken > to && taken <= limit) ? taken : to;
}

void XCDriverDeviceGEPED::runDownloadTurn(XCDriverConnection* line) {
    const int kind = downloadTurn.load();
    GEPEDDownloadEntry& entry = downloads[kind >= 0 && kind < kFileKinds ? kind : 0];
    XCDateTime now;
    now.setToNowUtc();
    if (entry.available && entry.enabled && entry.nextDownload <= now &&
        isInDownloadWindow(entry, XCDateTime::utcToLocal(now))) {
        setStatus(STATUS_ZMODEM);
        const int result = kind == EVE ? downloadEventFile(line) : downloadRecordFile(kind, line);
        if (result == 2)
            computeNextDownload(entry);
    }
    downloadTurn.store(kind + 1 >= kFileKinds ? 0 : kind + 1);
}
