// The load-curve and tariff-closure downloads of the generic IEC 870-5-102
// meter, their monthly "wat" and "cwf" files and the history read from them.
#include <cmath>
#include <cstring>
#include <map>

#include "datafiles/ClwFileLayout.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCClwFile.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/generic/XCDriverVarsDeviceGIEC.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/logMessage.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceGIEC GiecDlVars;

const double kGiecCounterMaximum = 999999999.0;
const double kGiecRolloverThreshold = 979999999.02;
const int kGiecPathSize = 1024;

int32_t giecDlLe32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

XCDateTime giecMonthStart(const XCDateTime& date) {
    XCDateTime out;
    out.set(date.getYear(), date.getMonth(), 1, 0, 0, 0, 0, 0);
    return out;
}

XCDateTime giecPreviousMonth(const XCDateTime& month) {
    XCDateTime out;
    if (month.getMonth() == 1)
        out.set(month.getYear() - 1, 12, 1, 0, 0, 0, 0, 0);
    else
        out.set(month.getYear(), month.getMonth() - 1, 1, 0, 0, 0, 0, 0);
    return out;
}

XCDateTime giecNextMonth(const XCDateTime& month) {
    XCDateTime out;
    if (month.getMonth() == 12)
        out.set(month.getYear() + 1, 1, 1, 0, 0, 0, 0, 0);
    else
        out.set(month.getYear(), month.getMonth() + 1, 1, 0, 0, 0, 0, 0);
    return out;
}

// Day `when` of the month of the date (31: its last day), at the minute of
// the day, reached as the 1st plus when-1 days.
XCDateTime giecDayOfMonth(const XCDateTime& month, int when, int minuteOfDay) {
    XCDateTime first;
    first.set(month.getYear(), month.getMonth(), 1, minuteOfDay / 60, minuteOfDay % 60, 0, 0, 0);
    const int day = when >= 31 ? XCDateTime::daysInMonth(month.getMonth(), month.getYear()) : when;
    return first + XCTimeSpan(day > 0 ? day - 1 : 0, 0, 0, 0, 0, 0);
}

XCTimeSpan giecHours(int hours) {
    return XCTimeSpan(0, hours, 0, 0, 0, 0);
}

XCTimeSpan giecDays(int days) {
    return XCTimeSpan(days, 0, 0, 0, 0, 0);
}

XCDateTime giecRowTime(double unixTime) {
    XCDateTime time(std::floor(unixTime));
    if (time.isValid())
        time -= XCTimeSpan(0, 0, 0, time.getSecond() % 5, 0, 0);
    return time;
}

// One record of a closure file as the readers see it: the file positioned on
// the record, the value of a column code 3000..3020 (0 when the file lacks
// it) and the record's row time.
struct GiecBillRecordView {
    XCClwFile& file;
    const int* columns;
    XCDateTime row;
    double value(int code) const {
        return columns[code - 3000] >= 0 ? file.getRecordDouble(columns[code - 3000]) : 0.0;
    }
};

// Visits in order the records of the closure file at path whose row time is
// in [from, to); the visitor returns false to stop. False when the file
// cannot be opened or has no date variable.
template <typename Visit>
bool visitGiecBillRecords(const wchar_t* path, const XCDateTime& from, const XCDateTime& to, Visit visit) {
    if (path[0] == 0)
        return false;
    XCClwFile file;
    if (!file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    int columns[21];
    for (int i = 0; i < 21; ++i)
        columns[i] = file.findRecordVariable(3000 + i);
    const int count = file.recordCount();
    for (int index = 0; index < count; ++index) {
        if (!file.readRecord(index))
            break;
        const XCDateTime row = giecRowTime(file.getRecordDouble(dateIndex));
        if (!row.isValid() || row < from)
            continue;
        if (row >= to)
            break;
        if (!visit(GiecBillRecordView{file, columns, row}, file.getRecordDouble(dateIndex)))
            break;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------ schedules

bool XCDriverDeviceGIEC::insideWindow(const GIECDownloadConfig& config, int m) {
    if (config.to >= config.from)
        return config.from <= m && m <= config.to;
    return m >= config.from || m <= config.to;
}

void XCDriverDeviceGIEC::scheduleFirstDownload(int which) {
    if (which != 0 && which != 1)
        return;
    GIECDownloadConfig& cfg = configOf(which);
    const XCDateTime now = nowLocal();
    const int nowMinute = now.getHour() * 60 + now.getMinute();
    XCDateTime today;
    today.set(now.getYear(), now.getMonth(), now.getDay(), cfg.from / 60, cfg.from % 60, 0, 0, 0);
    XCDateTime candidate = today;
    bool known = true;
    if (cfg.type == XCWString(L"HOURLY")) {
        if (cfg.when <= 0)
            return; // refused at load; never loop here
        while (candidate + giecHours(cfg.when) < now)
            candidate += giecHours(cfg.when);
        if (cfg.to < nowMinute)
            candidate = today + giecDays(1);
    } else if (cfg.type == XCWString(L"DAYLY")) {
        if (cfg.to < nowMinute)
            candidate += giecDays(1);
    } else if (cfg.type == XCWString(L"WEEKLY")) {
        if (cfg.when < 0 || cfg.when > 6)
            return;
        if (cfg.to < nowMinute)
            candidate += giecDays(1);
        while (candidate.getIsoDayOfWeek() != cfg.when + 1)
            candidate += giecDays(1);
    } else if (cfg.type == XCWString(L"MONTHLY")) {
        const XCDateTime target = giecDayOfMonth(now, cfg.when, cfg.from);
        if (now.getDay() == target.getDay() && now.getMonth() == target.getMonth()) {
            candidate = cfg.to < nowMinute ? giecDayOfMonth(giecNextMonth(now), cfg.when, cfg.from) : today;
        } else if (target.getMonth() == now.getMonth() && now.getDay() < target.getDay()) {
            candidate = target;
        } else {
            candidate = giecDayOfMonth(giecNextMonth(now), cfg.when, cfg.from);
        }
    } else {
        known = false;
    }
    if (known)
        cfg.next = candidate;
    setDateVariableLocked(which == 0 ? GiecDlVars::kNextCurveDate : GiecDlVars::kNextBillDate,
                          XCDateTime::localToUtc(cfg.next));
}

void XCDriverDeviceGIEC::scheduleNextDownload(int which) {
    if (which != 0 && which != 1)
        return;
    GIECDownloadConfig& cfg = configOf(which);
    if (cfg.type == XCWString(L"HOURLY")) {
        if (cfg.when <= 0)
            return;
        cfg.next += giecHours(cfg.when);
        if (cfg.to < cfg.next.getHour() * 60 + cfg.next.getMinute()) {
            XCDateTime day;
            day.set(cfg.next.getYear(), cfg.next.getMonth(), cfg.next.getDay(), cfg.from / 60, cfg.from % 60,
                    0, 0, 0);
            cfg.next = day + giecDays(1);
        }
    } else if (cfg.type == XCWString(L"DAYLY")) {
        cfg.next += giecDays(1);
    } else if (cfg.type == XCWString(L"WEEKLY")) {
        cfg.next += giecDays(7);
    } else if (cfg.type == XCWString(L"MONTHLY")) {
        cfg.next = giecDayOfMonth(giecNextMonth(giecMonthStart(cfg.next)), cfg.when, cfg.from);
    }
    setDateVariableLocked(which == 0 ? GiecDlVars::kNextCurveDate : GiecDlVars::kNextBillDate,
                          XCDateTime::localToUtc(cfg.next));
}

void XCDriverDeviceGIEC::downloadTurn(XCDriverConnection* line) {
    const bool forceCurve = variableValue(GiecDlVars::kForceDownCurve) == 1;
    const bool forceBill = variableValue(GiecDlVars::kForceDownBill) == 1;
    const uint32_t lastCode = turn == 0 ? GiecDlVars::kLastCurveDate : GiecDlVars::kLastBillDate;
    const uint32_t forceCode = turn == 0 ? GiecDlVars::kForceDownCurve : GiecDlVars::kForceDownBill;
    if (forceCurve && turn == 0) {
        setStatus(STATUS_DOWNLOAD_FILE);
        if (downloadCurve(line) == 2) {
            setDateVariableLocked(lastCode, nowUtc());
            setVariableLocked(forceCode, 0);
        }
    }
    if (forceBill) {
        if (turn == 1) {
            setStatus(STATUS_DOWNLOAD_FILE);
            if (downloadBills(line) == 2) {
                setDateVariableLocked(lastCode, nowUtc());
                setVariableLocked(forceCode, 0);
            }
            return; // no scheduled bill download in this turn
        }
    }
    GIECDownloadConfig& cfg = configOf(turn);
    const XCDateTime now = nowLocal();
    if (!cfg.next.isValid() || !(cfg.next <= now))
        return;
    const int m = now.getHour() * 60 + now.getMinute();
    if (insideWindow(cfg, m)) {
        setStatus(STATUS_DOWNLOAD_FILE);
        const bool forced = turn == 0 ? forceCurve : forceBill;
        if (!forced) {
            const int result = turn == 0 ? downloadCurve(line) : downloadBills(line);
            if (result == 2) {
                setDateVariableLocked(lastCode, nowUtc());
                setVariableLocked(forceCode, 0);
                scheduleNextDownload(turn);
            }
        }
    }
    if (cfg.to < m)
        scheduleNextDownload(turn);
}

// ------------------------------------------------------------ files

bool XCDriverDeviceGIEC::createCurveFile(const XCWString& path, bool increments) {
    const int seconds = integrationPeriod.getTotalSeconds();
    if (seconds <= 0)
        return false;
    StdFileLayout layout("DrvGIEC", "Alpha", true);
    layout.addHeaderDouble(0, 310, seconds);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(0, 322, 3.0);
    layout.addHeaderDouble(0, 999, increments ? 1 : 0);
    auto addStored = [this, &layout](uint32_t code) {
        XCVSVariable* v = findVariableByCode(code);
        if (v == nullptr || !v->isEnabled() || v->getStoreInfo() == nullptr)
            return;
        const XCVSStoreInfo* info = v->getStoreInfo();
        layout.addRecordVariable(stdTypeOfCodeBits(static_cast<uint16_t>(info->getStoreType())),
                                 info->getStoreCode());
    };
    for (uint32_t code = 0; code <= GiecDlVars::kCE4Q; ++code)
        addStored(code);
    for (uint32_t code = 23; code <= GiecDlVars::kRES2_Q; ++code)
        addStored(code);
    // The first file of a month also makes the month's folder.
    return createParentDirectories(path) && writeStdFile(path, layout);
}

bool XCDriverDeviceGIEC::createBillFile(const XCWString& path) {
    ClwFileLayout layout("DrvGIEC", "Alpha", true);
    layout.addHeaderDouble(1, 392, 1.0);
    const int types[21] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0};
    for (int i = 0; i < 21; ++i)
        layout.addRecordVariable(types[i], 3000 + i);
    return createParentDirectories(path) && writeClwFile(path, layout);
}

bool XCDriverDeviceGIEC::lastCurveFileDate(const XCDateTime& month, XCDateTime& out) {
    wchar_t path[kGiecPathSize];
    path[0] = 0;
    getDataFilePath(path, kGiecPathSize, month, kWattKind);
    if (path[0] == 0)
        return false;
    XCStdFile file(true);
    if (!file.open(XCWString(path), true))
        return false;
    if (file.recordCount() <= 0)
        return false;
    out = file.lastRecordDate();
    return out.isValid();
}

bool XCDriverDeviceGIEC::lastBillFileEnd(const XCDateTime& month, XCDateTime& out) {
    wchar_t path[kGiecPathSize];
    path[0] = 0;
    getDataFilePath(path, kGiecPathSize, month, kClwKind);
    if (path[0] == 0)
        return false;
    XCClwFile file;
    if (!file.open(XCWString(path), true))
        return false;
    const int count = file.recordCount();
    const int end = file.findRecordVariable(3020);
    if (count <= 0 || end < 0 || !file.readRecord(count - 1))
        return false;
    out = XCDateTime(file.getRecordDouble(end));
    return out.isValid();
}

// ------------------------------------------------------------ load curve

int XCDriverDeviceGIEC::downloadCurve(XCDriverConnection* line) {
    GIECDownloadConfig& cfg = curveConfig;
    XCDateTime r = nowUtc();
    r.truncateToPeriod(cfg.span);
    XCDateTime start;
    if (cfg.last.isValid()) {
        start = cfg.last;
        if (cfg.resume)
            start += XCTimeSpan(0, 0, 1, 0, 0, 0);
    } else {
        XCDateTime month = giecMonthStart(r);
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i, month = giecPreviousMonth(month))
            found = lastCurveFileDate(month, start);
        if (!found)
            start = r - giecDays(cfg.backdays);
    }
    const XCDateTime end = (cfg.last.isValid() ? cfg.last : start) + giecHours(1);
    uint8_t startTag[5], endTag[5];
    encodeTimeTag(start, startTag);
    encodeTimeTag(end, endTag);

    XCIEC8705102Transaction t(addressLink, measure, access);
    if (!startSession(line, t)) {
        endSession(line, t);
        cfg.resume = false;
        return 1;
    }
    const int requests[4] = {18, 19, 17, 3};
    int variant = -1;
    for (int v = 0; v < 4 && variant < 0; ++v) {
        uint8_t objects[13];
        int n = 0;
        objects[n++] = 12;
        if (v % 2 == 0) {
            objects[n++] = 9;
        } else {
            objects[n++] = 1;
            objects[n++] = 8;
        }
        std::memcpy(objects + n, startTag, 5);
        std::memcpy(objects + n + 5, endTag, 5);
        n += 10;
        const bool ok = exchangeRequest(line, t, requests[v], objects, n);
        if (ok && lastCot == 18) {
            // No data for the window: move past it.
            endSession(line, t);
            cfg.resume = false;
            if (end > r)
                return 2;
            cfg.last = end;
            return 1;
        }
        if (ok && lastCot == 7)
            variant = v;
    }
    if (variant < 0) {
        endSession(line, t);
        cfg.resume = false;
        return 1;
    }
    curveRecords.clear();
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    while (readNextAnswer(line, t)) {
        if (lastCot != 5)
            break; // 10 ends the transfer, anything else stops it
        if (!parseCurveAnswer(a, answerOf(t, a), variant % 2 == 1, *this, curveRecords))
            break;
    }
    endSession(line, t);
    int result = 0;
    storeCurveRecords(variant, result);
    if (result != 0)
        return result;
    cfg.resume = true;
    return end > r ? 2 : 1;
}

bool XCDriverDeviceGIEC::parseCurveAnswer(const uint8_t* a, int n, bool oneInterval,
                                          XCDriverDeviceGIEC& device, std::vector<GIECCurveRecord>& out) {
    auto append = [&out](const GIECCurveRecord& record) {
        if (!record.date.isValid())
            return;
        if (out.empty() || out.back().date < record.date)
            out.push_back(record);
    };
    if (oneInterval) {
        // One interval: eight objects of address, value and quality, then
        // the time tag at 61..65, before the checksum.
        if (n < 66 + 2)
            return false;
        GIECCurveRecord record;
        for (int i = 0; i < 8; ++i) {
            record.values[i] = giecDlLe32(a + 13 + 6 * i + 1);
            record.qualities[i] = a[13 + 6 * i + 5];
        }
        record.date = device.decodeTimeTag(a + 61);
        append(record);
        return true;
    }
    // Blocks of 46 bytes: a leading byte, eight values with their quality,
    // the time tag.
    for (int b = 13; b + 45 < n - 2; b += 46) {
        GIECCurveRecord record;
        for (int i = 0; i < 8; ++i) {
            record.values[i] = giecDlLe32(a + b + 1 + 5 * i);
            record.qualities[i] = a[b + 1 + 5 * i + 4];
        }
        record.date = device.decodeTimeTag(a + b + 41);
        append(record);
    }
    return true;
}

void XCDriverDeviceGIEC::storeCurveRecords(int variant, int& result) {
    CSyncLock files(&fileMutex);
    files.lock(0xFFFFFFFFu);
    XCStdFile file;
    int month = -1;
    int columns[17];
    const int codes[17] = {890,  891,  892,  893,  894,  895,  3021, 3022, 3023,
                           3024, 3025, 3026, 3027, 3028, 3029, 3030, 313};
    pendingIncrements = variant >= 2;
    for (const GIECCurveRecord& record : curveRecords) {
        const int key = record.date.getYear() * 12 + record.date.getMonth();
        if (key != month) {
            file.close();
            try {
                openWattFile(file, giecMonthStart(record.date));
            } catch (...) {
                // The month's file could not be created (no integration
                // period) or an existing one does not open: stop here.
                result = 1;
                return;
            }
            month = key;
            for (int i = 0; i < 17; ++i)
                columns[i] = file.findRecordVariable(codes[i]);
        }
        if (!file.newRecord())
            break;
        for (int i = 0; i < 8; ++i)
            if (columns[i] >= 0)
                file.setRecordDouble(columns[i], record.values[i]);
        for (int i = 0; i < 8; ++i)
            if (columns[8 + i] >= 0)
                file.setRecordDouble(columns[8 + i], record.qualities[i]);
        if (columns[16] >= 0)
            file.setRecordDouble(columns[16], record.date.toUnixTime());
        if (!file.appendRecord())
            break;
        curveConfig.last = record.date;
    }
    file.close();
}

// ------------------------------------------------------------ tariff closures

bool XCDriverDeviceGIEC::parseBillAnswer(const uint8_t* a, int n, GIECBillRecord& out,
                                         XCDriverDeviceGIEC& device) {
    // The closure runs up to offset 75; the checksum and end byte follow.
    if (n < 76 + 2)
        return false;
    out = GIECBillRecord();
    out.contract = static_cast<uint8_t>((a[12] + 123) & 0xFF);
    if (out.contract < 1 || out.contract > 3 || a[13] < 20 || a[13] > 29)
        return false;
    out.tariff = static_cast<uint8_t>(a[13] - 20);
    out.aeAbs = giecDlLe32(a + 14);
    out.aeInc = giecDlLe32(a + 18);
    out.aeQuality = a[22];
    out.ieAbs = giecDlLe32(a + 23);
    out.ieInc = giecDlLe32(a + 27);
    out.ieQuality = a[31];
    out.ceAbs = giecDlLe32(a + 32);
    out.ceInc = giecDlLe32(a + 36);
    out.ceQuality = a[40];
    out.maxDemand = giecDlLe32(a + 51);
    out.maxDemandDate = device.decodeTimeTag(a + 55);
    out.maxDemandQuality = a[60];
    out.excess = giecDlLe32(a + 61);
    out.excessQuality = a[65];
    out.beginDate = device.decodeTimeTag(a + 66);
    out.endDate = device.decodeTimeTag(a + 71);
    return out.beginDate.isValid() && out.endDate.isValid();
}

int XCDriverDeviceGIEC::downloadBills(XCDriverConnection* line) {
    GIECDownloadConfig& cfg = billConfig;
    XCDateTime r = nowUtc();
    r.truncateToPeriod(cfg.span);
    XCDateTime start;
    const bool lastValid = cfg.last.isValid() && cfg.last.isValidCalendarTime() &&
                           cfg.last.getYear() >= r.getYear() - 2 && cfg.last.getYear() <= r.getYear() + 1;
    if (lastValid) {
        start = cfg.last;
    } else {
        XCDateTime month = giecMonthStart(r);
        bool found = false;
        for (int i = 0; i < 12 && !found; ++i, month = giecPreviousMonth(month))
            found = lastBillFileEnd(month, start);
        if (!found)
            start = r - giecDays(cfg.backdays);
    }
    XCDateTime end = (r - start).getTotalSeconds() > 30 * 86400 ? start + giecDays(30) : start + giecDays(1);
    if (lastValid)
        end += XCTimeSpan(0, 0, 5, 0, 0, 0);
    uint8_t startTag[5], endTag[5];
    encodeTimeTag(start, startTag);
    encodeTimeTag(end, endTag);

    XCIEC8705102Transaction t(addressLink, measure, access);
    if (!startSession(line, t)) {
        endSession(line, t);
        return 1;
    }
    billRecords.clear();
    bool error = false;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    for (int address = 134; address <= 136 && !error; ++address) {
        uint8_t objects[11];
        objects[0] = static_cast<uint8_t>(address);
        std::memcpy(objects + 1, startTag, 5);
        std::memcpy(objects + 6, endTag, 5);
        if (!exchangeRequest(line, t, 4, objects, 11) || lastCot == 255) {
            error = true;
            break;
        }
        if (lastCot != 7)
            continue;
        for (;;) {
            if (!readNextAnswer(line, t)) {
                error = true;
                break;
            }
            if (lastCot == 10)
                break;
            if (lastCot != 5) {
                error = true;
                break;
            }
            GIECBillRecord record;
            if (!parseBillAnswer(a, answerOf(t, a), record, *this)) {
                error = true;
                break;
            }
            billRecords.push_back(record);
        }
    }
    if (error)
        billRecords.clear();
    endSession(line, t);
    storeBillRecords();
    // A transfer error keeps `last`, also in the window that reaches the
    // present, so that the next turn asks for the same closures again.
    if (error)
        return 1;
    if (end > r) {
        cfg.last = r - XCTimeSpan(0, 0, 5, 0, 0, 0);
        return 2;
    }
    cfg.last = end - XCTimeSpan(0, 0, 5, 0, 0, 0);
    return 1;
}

void XCDriverDeviceGIEC::storeBillRecords() {
    CSyncLock files(&fileMutex);
    files.lock(0xFFFFFFFFu);
    XCClwFile file;
    int month = -1;
    int columns[22];
    for (const GIECBillRecord& record : billRecords) {
        const int key = record.beginDate.getYear() * 12 + record.beginDate.getMonth();
        if (key != month) {
            file.close();
            try {
                // An existing file that does not open is left alone, never
                // created again over the month's closures.
                openMonthFile(file, giecMonthStart(record.beginDate), kClwKind,
                              static_cast<CreateFile>(&XCDriverDeviceGIEC::createBillFile),
                              "Can't create CLW file!", "Can't open CLW file!");
            } catch (...) {
                return;
            }
            month = key;
            for (int i = 0; i < 21; ++i)
                columns[i] = file.findRecordVariable(3000 + i);
            columns[21] = file.findRecordVariable(kDateVariable);
        }
        if (!file.clearRecord())
            return;
        const double values[21] = {static_cast<double>(record.contract),
                                   static_cast<double>(record.tariff),
                                   static_cast<double>(record.aeAbs),
                                   static_cast<double>(record.aeInc),
                                   static_cast<double>(record.ieAbs),
                                   static_cast<double>(record.ieInc),
                                   static_cast<double>(record.ceAbs),
                                   static_cast<double>(record.ceInc),
                                   static_cast<double>(record.maxDemand),
                                   static_cast<double>(record.excess),
                                   record.maxDemandDate.isValid() ? record.maxDemandDate.toUnixSeconds()
                                                                  : 0.0,
                                   static_cast<double>(record.reserve7),
                                   static_cast<double>(record.reserve8),
                                   static_cast<double>(record.aeQuality),
                                   static_cast<double>(record.ieQuality),
                                   static_cast<double>(record.ceQuality),
                                   static_cast<double>(record.reserve7Quality),
                                   static_cast<double>(record.reserve8Quality),
                                   static_cast<double>(record.maxDemandQuality),
                                   static_cast<double>(record.excessQuality),
                                   static_cast<double>(record.endDate.toUnixSeconds())};
        for (int i = 0; i < 21; ++i)
            if (columns[i] >= 0)
                file.setRecordDouble(columns[i], values[i]);
        if (columns[21] >= 0)
            file.setRecordDouble(columns[21], record.beginDate.toUnixSeconds());
        if (!file.appendRecord())
            return;
    }
}

// ------------------------------------------------------------ history

bool XCDriverDeviceGIEC::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                      const XCDateTime& to) {
    const std::vector<HistoryRecordSet::Requested> requested = records.requestedVariables(*this);
    bool curve = false, bills = false;
    int closures = -1;
    for (const HistoryRecordSet::Requested& r : requested) {
        if (r.code <= 17 || r.code == 22 ||
            (r.code >= GiecDlVars::kFirstExcess && r.code < GiecDlVars::kYear))
            curve = true;
        else if (r.code >= GiecDlVars::kFirstFamilyCode && r.code <= GiecDlVars::kDtEndC1 + 2)
            bills = true;
        else if (r.code == GiecDlVars::kTCLW)
            closures = r.cell;
    }
    if (!from.isValid() || !to.isValid())
        return false;
    // The poll thread appends downloaded records under the same lock.
    CSyncLock files(&fileMutex);
    if (!files.lock(kLockWaitMs))
        return false;
    bool any = false;
    for (XCDateTime month = giecMonthStart(from); month <= to; month = giecNextMonth(month)) {
        if (!month.isValid())
            break;
        if (curve)
            any = readCurveFile(records, requested, month, from, to) || any;
        if (bills)
            any = readBillFile(records, requested, month, from, to) || any;
        if (closures >= 0)
            any = readClosureRecords(records, closures, month, from, to) || any;
    }
    return any;
}

namespace {

// The cells every curve reading gives alike: the average power of the
// interval (MD), the contracted powers and the squared excess over them.
// False when the code is none of these.
bool giecSetPowerCell(HistoryRecordSet::Row& out, const HistoryRecordSet::Requested& r, bool haveP, double p,
                      const double* contracted) {
    const uint32_t code = r.code;
    if (code == 22) {
        if (haveP)
            out.setDouble(r.cell, p);
        return true;
    }
    if (code >= GiecDlVars::kFirstContractedPower && code < GiecDlVars::kFirstExcess) {
        out.setDouble(r.cell, contracted[code - GiecDlVars::kFirstContractedPower]);
        return true;
    }
    if (code >= GiecDlVars::kFirstExcess && code < GiecDlVars::kYear) {
        const double c = contracted[code - GiecDlVars::kFirstExcess] / 1000.0;
        if (haveP && p > c)
            out.setDouble(r.cell, (p - c) * (p - c));
        return true;
    }
    return false;
}

// What both curve readers need of a curve file: the date column, the
// integration period (also in minutes) and the columns of the six energy
// totals (890..895), -1 where absent.
struct GiecCurveLayout {
    int dateIndex = -1;
    XCTimeSpan period;
    double minutes = 0;
    int columns[6];
};

// False when the file has no date variable or no positive period.
bool giecCurveLayout(XCStdFile& file, GiecCurveLayout& layout) {
    layout.dateIndex = file.findRecordVariable(kDateVariable);
    layout.period = file.getPeriod();
    layout.minutes = layout.period.getTotalSeconds() / 60.0;
    for (int i = 0; i < 6; ++i)
        layout.columns[i] = file.findRecordVariable(890 + i);
    return layout.dateIndex >= 0 && layout.minutes > 0;
}

void giecReadEnergies(XCStdFile& file, const int* columns, double* values) {
    for (int i = 0; i < 6; ++i)
        values[i] = columns[i] >= 0 ? file.getRecordDouble(columns[i]) : 0;
}

} // namespace

bool XCDriverDeviceGIEC::readCurveFile(HistoryRecordSet& records,
                                       const std::vector<HistoryRecordSet::Requested>& requested,
                                       const XCDateTime& month, const XCDateTime& from,
                                       const XCDateTime& to) {
    wchar_t path[kGiecPathSize];
    path[0] = 0;
    getDataFilePath(path, kGiecPathSize, month, kWattKind);
    if (path[0] == 0)
        return false;
    XCStdFile file(true);
    if (!file.open(XCWString(path), true))
        return false;
    if (file.findRecordVariable(kDateVariable) < 0 || file.findHeaderVariable(310) < 0)
        return false;
    const XCTimeSpan period = file.getPeriod();
    if (period.getTotalSeconds() <= 0)
        return false;
    bool increments = false;
    const int flag = file.findHeaderVariable(999);
    if (flag >= 0) {
        XCValue value;
        file.getHeaderValue(flag, value);
        increments = static_cast<int>(value.getDouble()) != 0;
    }
    records.lowerFirstPeriod(period);
    // Rows are dated at the start of their interval, records at its end.
    const int first = findFirstStdRecordAtOrAfter(file, from + period);
    if (first < 0)
        return true;
    if (increments)
        return readIncrementalCurveFile(records, requested, file, first, from, to);
    return readAbsoluteCurveFile(records, requested, file, first, month, from, to);
}

bool XCDriverDeviceGIEC::readIncrementalCurveFile(HistoryRecordSet& records,
                                                  const std::vector<HistoryRecordSet::Requested>& requested,
                                                  XCStdFile& file, int first, const XCDateTime& from,
                                                  const XCDateTime& to) {
    GiecCurveLayout layout;
    if (!giecCurveLayout(file, layout))
        return false;
    const int dateIndex = layout.dateIndex;
    const XCTimeSpan& period = layout.period;
    const double minutes = layout.minutes;
    const int* columns = layout.columns;
    double contracted[27];
    contractedPowers(contracted);
    const int count = file.recordCount();
    for (int index = first; index < count; ++index) {
        if (!file.readRecord(index))
            break;
        const XCDateTime row = historyRowTime(file, dateIndex, period);
        if (!row.isValid())
            continue;
        if (row >= to)
            break;
        if (row < from)
            continue;
        double current[6];
        giecReadEnergies(file, columns, current);
        const bool haveP = columns[0] >= 0;
        const double p = current[0] * 60.0 / minutes;
        HistoryRecordSet::Row* out = records.findOrInsertRecord(row);
        if (out == nullptr)
            break;
        for (const HistoryRecordSet::Requested& r : requested) {
            if (giecSetPowerCell(*out, r, haveP, p, contracted))
                continue;
            if (r.code <= 5 && columns[r.code] >= 0)
                out->setDouble(r.cell, current[r.code]);
        }
    }
    return true;
}

bool XCDriverDeviceGIEC::readAbsoluteCurveFile(HistoryRecordSet& records,
                                               const std::vector<HistoryRecordSet::Requested>& requested,
                                               XCStdFile& file, int first, const XCDateTime& month,
                                               const XCDateTime& from, const XCDateTime& to) {
    GiecCurveLayout layout;
    if (!giecCurveLayout(file, layout))
        return false;
    const int dateIndex = layout.dateIndex;
    const XCTimeSpan& period = layout.period;
    const double minutes = layout.minutes;
    const int* columns = layout.columns;
    double contracted[27];
    contractedPowers(contracted);

    // The reading before the first record read: the record before it in
    // this file or, for the file's first record, the last of the previous
    // month's file. Without one the first record gives no differences.
    double previous[6] = {0, 0, 0, 0, 0, 0};
    bool havePrevious = false;
    if (first > 0 && file.readRecord(first - 1)) {
        giecReadEnergies(file, columns, previous);
        havePrevious = true;
    } else if (first == 0) {
        wchar_t before[kGiecPathSize];
        before[0] = 0;
        getDataFilePath(before, kGiecPathSize, giecPreviousMonth(month), kWattKind);
        XCStdFile old(true);
        if (before[0] != 0 && old.open(XCWString(before), true) && old.recordCount() > 0 &&
            old.readRecord(old.recordCount() - 1)) {
            // Only its energy columns are used: its date and period may differ.
            GiecCurveLayout oldLayout;
            giecCurveLayout(old, oldLayout);
            giecReadEnergies(old, oldLayout.columns, previous);
            havePrevious = true;
        }
    }
    const int count = file.recordCount();
    for (int index = first; index < count; ++index) {
        if (!file.readRecord(index))
            break;
        const XCDateTime row = historyRowTime(file, dateIndex, period);
        if (!row.isValid())
            continue;
        if (row >= to)
            break;
        double current[6];
        giecReadEnergies(file, columns, current);
        bool haveDiff[6] = {false, false, false, false, false, false};
        double diff[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; havePrevious && i < 6; ++i) {
            if (columns[i] < 0)
                continue;
            if (current[i] >= previous[i]) {
                diff[i] = current[i] - previous[i];
                haveDiff[i] = true;
            } else if (previous[i] > kGiecRolloverThreshold) {
                // The counter went past its maximum and restarted at 0.
                diff[i] = (kGiecCounterMaximum - previous[i]) + 1 + current[i];
                haveDiff[i] = true;
            }
        }
        const bool haveP = haveDiff[0];
        const double p = diff[0] * 60.0 / minutes;
        if (row >= from) {
            HistoryRecordSet::Row* out = records.findOrInsertRecord(row);
            if (out == nullptr)
                break;
            for (const HistoryRecordSet::Requested& r : requested) {
                const uint32_t code = r.code;
                if (giecSetPowerCell(*out, r, haveP, p, contracted))
                    continue;
                if (code <= 5) {
                    if (haveDiff[code])
                        out->setDouble(r.cell, diff[code]);
                } else if (code <= 11) {
                    if (havePrevious && columns[code - 6] >= 0)
                        out->setDouble(r.cell, previous[code - 6]);
                } else if (code <= 17) {
                    if (columns[code - 12] >= 0)
                        out->setDouble(r.cell, current[code - 12]);
                }
            }
        }
        for (int i = 0; i < 6; ++i)
            previous[i] = current[i];
        havePrevious = true;
    }
    return true;
}

bool XCDriverDeviceGIEC::readBillFile(HistoryRecordSet& records,
                                      const std::vector<HistoryRecordSet::Requested>& requested,
                                      const XCDateTime& month, const XCDateTime& from, const XCDateTime& to) {
    wchar_t path[kGiecPathSize];
    path[0] = 0;
    getDataFilePath(path, kGiecPathSize, month, kClwKind);
    double contracted[27];
    contractedPowers(contracted);
    return visitGiecBillRecords(path, from, to, [&](const GiecBillRecordView& record, double date) {
        auto value = [&record](int code) { return record.value(code); };
        const int contract = static_cast<int>(value(3000));
        const int tariff = static_cast<int>(value(3001));
        HistoryRecordSet::Row* out = records.findOrInsertRecord(record.row);
        if (out == nullptr)
            return false;
        for (const HistoryRecordSet::Requested& r : requested) {
            const uint32_t code = r.code;
            if (code >= GiecDlVars::kFirstFamilyCode && code <= GiecDlVars::kLastFamilyCode) {
                const int i = static_cast<int>(code) - 33;
                const int group = i / 30;
                const int c = (i / 10) % 3 + 1;
                const int t = i % 10 + 1 == 10 ? 0 : i % 10 + 1;
                if (c != contract || t != tariff)
                    continue;
                const int absolute[3] = {3002, 3004, 3006};
                switch (group) {
                case 0:
                case 1:
                case 2:
                case 3:
                case 4:
                case 5:
                    out->setDouble(r.cell, value(3002 + group));
                    break;
                case 6:
                case 7:
                case 8: {
                    const int a = absolute[group - 6];
                    double begin = value(a) - value(a + 1);
                    if (begin < 0)
                        begin = kGiecCounterMaximum - value(a + 1) + 1 + value(a);
                    out->setDouble(r.cell, begin);
                    break;
                }
                case 9:
                case 10:
                case 11:
                    out->setDouble(r.cell, value(absolute[group - 9]));
                    break;
                case 12:
                    out->setDouble(r.cell, value(3008));
                    break;
                case 13:
                    out->setDouble(r.cell, value(3010));
                    break;
                case 14:
                    out->setDouble(r.cell, value(3009));
                    break;
                case 15: {
                    const double root = std::sqrt(value(3003) * value(3003) + value(3005) * value(3005));
                    if (root != 0)
                        out->setDouble(r.cell, value(3003) / root);
                    break;
                }
                default:
                    break;
                }
            } else if (code >= GiecDlVars::kDtBeginC1 && code < GiecDlVars::kDtEndC1) {
                if (contract == static_cast<int>(code - GiecDlVars::kDtBeginC1) + 1)
                    out->setDouble(r.cell, date);
            } else if (code >= GiecDlVars::kDtEndC1 && code < GiecDlVars::kTCLW) {
                if (contract == static_cast<int>(code - GiecDlVars::kDtEndC1) + 1)
                    out->setDouble(r.cell, value(3020));
            } else if (code >= GiecDlVars::kFirstContractedPower && code < GiecDlVars::kFirstExcess) {
                out->setDouble(r.cell, contracted[code - GiecDlVars::kFirstContractedPower]);
            }
        }
        return true;
    });
}

bool XCDriverDeviceGIEC::readClosureRecords(HistoryRecordSet& records, int cell, const XCDateTime& month,
                                            const XCDateTime& from, const XCDateTime& to) {
    wchar_t path[kGiecPathSize];
    path[0] = 0;
    getDataFilePath(path, kGiecPathSize, month, kClwKind);
    std::map<uint32_t, std::pair<XCDateTime, XCValueComplexCLW>> rows;
    const bool read = visitGiecBillRecords(path, from, to, [&](const GiecBillRecordView& record, double) {
        auto number = [&record](int code) { return static_cast<int32_t>(record.value(code)); };
        const XCDateTime& row = record.row;
        XCValueComplexCLW::Closing c;
        c.contract = number(3000);
        c.period = number(3001);
        c.activeAbsolute = number(3002);
        c.activeIncrement = number(3003);
        c.inductiveAbsolute = number(3004);
        c.inductiveIncrement = number(3005);
        c.capacitiveAbsolute = number(3006);
        c.capacitiveIncrement = number(3007);
        c.maxDemand = number(3008);
        c.excess = number(3009);
        c.reserve7 = number(3011);
        c.reserve8 = number(3012);
        c.activeQuality = number(3013);
        c.inductiveQuality = number(3014);
        c.capacitiveQuality = number(3015);
        c.reserve7Quality = number(3016);
        c.reserve8Quality = number(3017);
        c.maxDemandQuality = number(3018);
        c.excessQuality = number(3019);
        c.maxDemandTime = XCDateTime(record.value(3010));
        c.periodEnd = XCDateTime(record.value(3020));
        auto& entry = rows[row.toUnixSeconds()];
        entry.first = row;
        entry.second.closings.push_back(c);
        return true;
    });
    if (!read)
        return false;
    for (auto& entry : rows) {
        HistoryRecordSet::Row* out = records.findOrInsertRecord(entry.second.first);
        if (out == nullptr)
            continue;
        XCValue value;
        value.setComplex(entry.second.second);
        out->setValue(cell, value);
    }
    return true;
}
