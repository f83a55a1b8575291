// The load-curve and tariff-closure downloads of the generic IEC 870-5-102
// meter, their monthly "wat" and "cwf" files and the history read from them
// (the answers, the files and the closing readers are the billing kit's).
#include <cmath>
#include <cstring>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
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
#include "model/values/RunningTotal.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceGIEC GiecDlVars;

const int kGiecPathSize = 1024;

// Monthly files are looked up by this date, so the day and time are cut back to the 1st at 00:00.
XCDateTime giecMonthStart(const XCDateTime& date) {
    XCDateTime out;
    out.set(date.getYear(), date.getMonth(), 1, 0, 0, 0, 0, 0);
    return out;
}

XCDateTime giecPreviousMonth(const XCDateTime& month) {
    XCDateTime out;
    // January steps back into the year before: January 2024 gives 1 December 2023. giecNextMonth
    // does the same at the other end of the year.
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
    // Only 31 is fitted to the length of the month. A when of 30 in a February of 28 days lands on
    // 2 March, which is why scheduleFirstDownload compares months as well as days. Zero or less
    // gives the 1st.
    const int day = when >= 31 ? XCDateTime::daysInMonth(month.getMonth(), month.getYear()) : when;
    return first + XCTimeSpan(day > 0 ? day - 1 : 0, 0, 0, 0, 0, 0);
}

XCTimeSpan giecHours(int hours) {
    return XCTimeSpan(0, hours, 0, 0, 0, 0);
}

XCTimeSpan giecDays(int days) {
    return XCTimeSpan(days, 0, 0, 0, 0, 0);
}

} // namespace

// ------------------------------------------------------------ schedules

bool XCDriverDeviceGIEC::insideWindow(const GIECDownloadConfig& config, int m) {
    // Both ends belong to the window. With from 1320 and to 360 it runs over midnight, so the
    // minutes 1400 and 100 lie inside and 700 does not.
    if (config.to >= config.from)
        return config.from <= m && m <= config.to;
    return m >= config.from || m <= config.to;
}

void XCDriverDeviceGIEC::scheduleFirstDownload(int which) {
    if (which != 0 && which != 1)
        return;
    GIECDownloadConfig& cfg = configOf(which);
    // Schedules are reckoned in local time; only the date shown in the variable is converted to
    // UTC.
    const XCDateTime now = nowLocal();
    const int nowMinute = now.getHour() * 60 + now.getMinute();
    XCDateTime today;
    // The opening of the window on the current day, from which the schedule types count. A
    // candidate that already lies in the past is wanted: it makes the download due at once.
    today.set(now.getYear(), now.getMonth(), now.getDay(), cfg.from / 60, cfg.from % 60, 0, 0, 0);
    XCDateTime candidate = today;
    bool known = true;
    if (cfg.type == XCWString(L"HOURLY")) {
        if (cfg.when <= 0)
            return; // refused at load; never loop here
        // Stops at the last slot that is not yet followed by another one before now. With from
        // 00:00, when 6 and the time 13:00, the candidate moves to 06:00 and 12:00 and stays
        // there, since 18:00 is still to come.
        while (candidate + giecHours(cfg.when) < now)
            candidate += giecHours(cfg.when);
        // After the closing minute the slots start afresh at tomorrow's opening, not at the next
        // multiple of when.
        if (cfg.to < nowMinute)
            candidate = today + giecDays(1);
    } else if (cfg.type == XCWString(L"DAYLY")) {
        if (cfg.to < nowMinute)
            candidate += giecDays(1);
    } else if (cfg.type == XCWString(L"WEEKLY")) {
        if (cfg.when < 0 || cfg.when > 6)
            return;
        // Moving on a day first keeps the search below from settling on today again when today is
        // the right weekday.
        if (cfg.to < nowMinute)
            candidate += giecDays(1);
        // when counts from 0 for Monday while ISO weekdays count from 1, so 6 stands for Sunday,
        // ISO day 7. The range check above makes sure that the loop ends, after six steps at the
        // latest.
        while (candidate.getIsoDayOfWeek() != cfg.when + 1)
            candidate += giecDays(1);
    } else if (cfg.type == XCWString(L"MONTHLY")) {
        const XCDateTime target = giecDayOfMonth(now, cfg.when, cfg.from);
        // Three cases: the day is today, is still to come this month, or has passed. On the 10th,
        // a when of 15 gives the 15th of this month and a when of 5 gives the 5th of the next.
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
    // An unknown type leaves next as it was, and downloadTurn ignores a next that is not valid.
    if (known)
        cfg.next = candidate;
    setDateVariableLocked(which == 0 ? GiecDlVars::kNextCurveDate : GiecDlVars::kNextBillDate,
                          XCDateTime::localToUtc(cfg.next));
}

void XCDriverDeviceGIEC::scheduleNextDownload(int which) {
    if (which != 0 && which != 1)
        return;
    GIECDownloadConfig& cfg = configOf(which);
    // The steps count from the previous due time and not from now, which keeps the slots at their
    // hours. After a long pause next may therefore still lie in the past and come due again.
    if (cfg.type == XCWString(L"HOURLY")) {
        if (cfg.when <= 0)
            return;
        cfg.next += giecHours(cfg.when);
        // A slot past the closing minute moves to the next day's opening. With a window from 08:00
        // to 18:00 and when 4, the slot after 16:00 would be 20:00, so it becomes 08:00 of the
        // following day.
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
        // The day is worked out afresh from when, not from the previous date, so a when of 31 goes
        // from 31 January to the last day of February and back to 31 March.
        cfg.next = giecDayOfMonth(giecNextMonth(giecMonthStart(cfg.next)), cfg.when, cfg.from);
    }
    setDateVariableLocked(which == 0 ? GiecDlVars::kNextCurveDate : GiecDlVars::kNextBillDate,
                          XCDateTime::localToUtc(cfg.next));
}

void XCDriverDeviceGIEC::downloadTurn(XCDriverConnection* line) {
    // Both requests are read once, before any download clears them, so the schedule part below
    // still knows that a forced download ran in this turn.
    const bool forceCurve = variableValue(GiecDlVars::kForceDownCurve) == 1;
    const bool forceBill = variableValue(GiecDlVars::kForceDownBill) == 1;
    const uint32_t lastCode = turn == 0 ? GiecDlVars::kLastCurveDate : GiecDlVars::kLastBillDate;
    const uint32_t forceCode = turn == 0 ? GiecDlVars::kForceDownCurve : GiecDlVars::kForceDownBill;
    if (forceCurve && turn == 0) {
        setStatus(STATUS_DOWNLOAD_FILE);
        // A result of 2 means that the window has reached the present. Until then the force
        // variable stays 1, and each curve turn fetches a further window or repeats a failed one.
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
    // A forced curve download also comes through here, unlike a forced bill download, so its
    // schedule can still move on.
    GIECDownloadConfig& cfg = configOf(turn);
    const XCDateTime now = nowLocal();
    if (!cfg.next.isValid() || !(cfg.next <= now))
        return;
    const int m = now.getHour() * 60 + now.getMinute();
    if (insideWindow(cfg, m)) {
        setStatus(STATUS_DOWNLOAD_FILE);
        const bool forced = turn == 0 ? forceCurve : forceBill;
        // Keeps the same download from running twice in one turn.
        if (!forced) {
            const int result = turn == 0 ? downloadCurve(line) : downloadBills(line);
            // A result of 1, for work left over or for a failure, does not advance the schedule
            // here.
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

bool XCDriverDeviceGIEC::createCurveFile(const XCWString& path, bool increments, int periodSeconds) {
    // readCurveFile refuses a file whose period is not positive, so none is written before the
    // period is known.
    if (periodSeconds <= 0)
        return false;
    StdFileLayout layout("DrvGIEC", "Alpha", true);
    // readCurveFile needs header variable 310 to accept the file.
    layout.addHeaderDouble(0, 310, periodSeconds);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(0, 322, 3.0);
    // Tells readCurveFile which reader to use: nonzero for increments per interval, zero for
    // counter readings. A file without this variable is read as counter readings.
    layout.addHeaderDouble(0, 999, increments ? 1 : 0);
    // Variables that are disabled or have no store information get no column. The history readers
    // find the six energy columns by code and not by position, so a missing one does not shift the
    // others.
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

// ------------------------------------------------------------ load curve

int XCDriverDeviceGIEC::downloadCurve(XCDriverConnection* line) {
    GIECDownloadConfig& cfg = curveConfig;
    XCDateTime r = nowUtc();
    // The start of the current UTC hour; a window that ends after it has reached the present.
    r.truncateToPeriod(cfg.span);
    XCDateTime start;
    if (cfg.last.isValid()) {
        start = cfg.last;
        // After a window whose records were stored, the start moves one minute past last, so that
        // the interval dated at last is not asked for again.
        if (cfg.resume)
            start += XCTimeSpan(0, 0, 1, 0, 0, 0);
    } else {
        // Without a known last, the newest record in the files of this month and the two before it
        // gives the start; failing that, the download goes back backdays from the present.
        XCDateTime month = giecMonthStart(r);
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i, month = giecPreviousMonth(month))
            found = lastProfileDate(month, start);
        if (!found)
            start = r - giecDays(cfg.backdays);
    }
    // The end counts from last and not from the shifted start, so the windows keep to one hour:
    // last at 10:00 with resume set asks for 10:01 to 11:00.
    const XCDateTime end = (cfg.last.isValid() ? cfg.last : start) + giecHours(1);
    uint8_t startTag[5], endTag[5];
    encodeTimeTag(start, startTag);
    encodeTimeTag(end, endTag);

    XCIEC8705102Transaction t(addressLink, measure, access);
    if (!startSession(line, t)) {
        endSession(line, t);
        // Without resume, the next attempt starts at last itself instead of a minute later.
        cfg.resume = false;
        return 1;
    }
    // The request types are tried in this order until the meter confirms one or reports no data;
    // after any other outcome the next one follows. Those at odd places, 19 and 3, are answered
    // with one interval per frame, which is what variant % 2 stands for further down.
    const int requests[4] = {18, 19, 17, 3};
    int variant = -1;
    for (int v = 0; v < 4 && variant < 0; ++v) {
        // Two or three leading bytes and two time tags of 5 bytes each: 12 bytes for the even
        // variants, 13 for the odd ones.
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
            // When the window reaches past the current hour, last stays where it is, since moving
            // it would pass over intervals that the meter may still record.
            if (end > r)
                return 2;
            cfg.last = end;
            return 1;
        }
        // Cause 7 confirms the request; the data follows in further answers.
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
    // A transfer that breaks off keeps the intervals parsed so far, and they are still handed on
    // for storing. downloadBills, in contrast, drops them all.
    while (readNextAnswer(line, t)) {
        if (lastCot != 5)
            break; // 10 ends the transfer, anything else stops it
        if (!parseCurveAnswer(a, answerOf(t, a), variant % 2 == 1, *this, curveRecords))
            break;
    }
    endSession(line, t);
    // Request types 17 and 3 answer increments, 18 and 19 readings.
    pendingIncrements = variant >= 2;
    // createWattFile goes by pendingIncrements, so the flag has to be set before any record is
    // stored.
    if (!storeProfileRecords(curveRecords, cfg.last))
        return 1;
    cfg.resume = true;
    return end > r ? 2 : 1;
}

bool XCDriverDeviceGIEC::parseCurveAnswer(const uint8_t* a, int n, bool oneInterval,
                                          XCDriverDeviceGIEC& device, std::vector<GIECCurveRecord>& out) {
    return device.parseProfileAnswer(a, n, oneInterval, out);
}

// ------------------------------------------------------------ tariff closures

bool XCDriverDeviceGIEC::parseBillAnswer(const uint8_t* a, int n, GIECBillRecord& out,
                                         XCDriverDeviceGIEC& device) {
    return device.parseClosingAnswer(a, n, out);
}

int XCDriverDeviceGIEC::downloadBills(XCDriverConnection* line) {
    GIECDownloadConfig& cfg = billConfig;
    XCDateTime r = nowUtc();
    r.truncateToPeriod(cfg.span);
    XCDateTime start;
    // last is used only when its year is plausible: in 2024, the years 2022 to 2025 are accepted.
    // Otherwise the files of the latest twelve months are searched for the last closing, and after
    // them backdays decides.
    const bool lastValid = cfg.last.isValid() && cfg.last.isValidCalendarTime() &&
                           cfg.last.getYear() >= r.getYear() - 2 && cfg.last.getYear() <= r.getYear() + 1;
    if (lastValid) {
        start = cfg.last;
    } else {
        XCDateTime month = giecMonthStart(r);
        bool found = false;
        for (int i = 0; i < 12 && !found; ++i, month = giecPreviousMonth(month))
            found = lastClosingEnd(month, start);
        if (!found)
            start = r - giecDays(cfg.backdays);
    }
    // Far behind the present the window spans 30 days, nearer to it a single day. A start 40 days
    // back asks for 30 days, and the remaining 10 are fetched day by day.
    XCDateTime end = (r - start).getTotalSeconds() > 30 * 86400 ? start + giecDays(30) : start + giecDays(1);
    // The five minutes are taken off again when last is set, so neighbouring windows overlap and a
    // closure right at the border is not missed. With last at 1 May 00:00 the window ends on 2 May
    // at 00:05, and last becomes 2 May 00:00.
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
        // One address byte and two time tags of 5 bytes each.
        uint8_t objects[11];
        objects[0] = static_cast<uint8_t>(address);
        std::memcpy(objects + 1, startTag, 5);
        std::memcpy(objects + 6, endTag, 5);
        if (!exchangeRequest(line, t, 4, objects, 11) || lastCot == 255) {
            error = true;
            break;
        }
        // An address that the meter does not confirm is passed over and is not an error, so the
        // others are still read.
        if (lastCot != 7)
            continue;
        // Cause 5 carries a closure and cause 10 ends the list. Silence, another cause or an
        // answer that cannot be parsed sets error, which also ends the loop over the addresses.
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
    // All or nothing: after an error the call below gets an empty list, so no closures of a
    // half-read window are stored.
    if (error)
        billRecords.clear();
    endSession(line, t);
    storeClosingRecords(billRecords);
    // A transfer error keeps `last`, also in the window that reaches the
    // present, so that the next turn asks for the same closures again.
    if (error)
        return 1;
    // Here last falls back to five minutes before the start of the current day and not to the end
    // of the window, so closures that are still to come today are asked for later.
    if (end > r) {
        cfg.last = r - XCTimeSpan(0, 0, 5, 0, 0, 0);
        return 2;
    }
    cfg.last = end - XCTimeSpan(0, 0, 5, 0, 0, 0);
    return 1;
}

// ------------------------------------------------------------ history

bool XCDriverDeviceGIEC::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                      const XCDateTime& to) {
    const std::vector<HistoryRecordSet::Requested> requested = records.requestedVariables(*this);
    bool curve = false, bills = false;
    int closures = -1;
    // The requested codes are sorted by the kind of file that holds them, so that a month's files
    // are opened only for data somebody asked for.
    for (const HistoryRecordSet::Requested& r : requested) {
        if (r.code <= 17 || r.code == 22 ||
            (r.code >= GiecDlVars::kFirstExcess && r.code < GiecDlVars::kYear))
            curve = true;
        else if (r.code >= GiecDlVars::kFirstFamilyCode && r.code <= GiecDlVars::kDtEndC1 + 2)
            bills = true;
        else if (r.code == GiecDlVars::kTCLW)
            closures = r.cell;
    }
    // The month loop below needs both limits, one to start from and one to stop at.
    if (!from.isValid() || !to.isValid())
        return false;
    // The poll thread appends downloaded records under the same lock.
    CSyncLock files(&fileMutex);
    if (!files.lock(kLockWaitMs))
        return false;
    bool any = false;
    // Starting from the 1st makes sure that the file of the month in which from lies is read as
    // well; the curve readers then drop the rows before from.
    for (XCDateTime month = giecMonthStart(from); month <= to; month = giecNextMonth(month)) {
        if (!month.isValid())
            break;
        // The reading stands before any on purpose: the other way round, the first success would
        // short-circuit the reading of the files that follow.
        if (curve)
            any = readCurveFile(records, requested, month, from, to) || any;
        if (bills)
            any = readClosingFile(records, requested, month, from, to) || any;
        if (closures >= 0)
            any = readClosingList(records, closures, month, from, to) || any;
    }
    return any;
}

namespace {

// The cells every curve reading gives alike: the average power of the
// interval (MD), the contracted powers and the squared excess over them.
// False when the code is none of these.
bool giecSetPowerCell(HistoryRecordSet::Row& out, const HistoryRecordSet::Requested& r, bool haveP, double p,
                      const double* contracted) {
    // True means that the code belongs here, even when no cell was written; the caller must then
    // not try it as an energy.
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
        // The division brings the contracted power to the unit of p: 5000 contracted and a p of
        // 6.5 give (6.5 - 5) squared, 2.25. At or below the contracted power the cell stays empty.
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
    // The callers divide by minutes, so zero must not get through.
    return layout.dateIndex >= 0 && layout.minutes > 0;
}

// A missing column reads as 0, so callers have to check its index before they take the value for a
// real reading.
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
    // Emptied first, so that a path that was not filled in can be told from a real one.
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
    // The file itself is usable and just ends before the asked range, so this counts as read;
    // false is kept for months without a usable file.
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
        // Rows from to onwards are left out. Ending the loop here relies on the records being in
        // time order, while a record without a valid date is merely skipped.
        if (row >= to)
            break;
        if (row < from)
            continue;
        double current[6];
        giecReadEnergies(file, columns, current);
        const bool haveP = columns[0] >= 0;
        // Energy of one interval as average power: 0.5 in 15 minutes gives 0.5 * 60 / 15 = 2.
        const double p = current[0] * 60.0 / minutes;
        HistoryRecordSet::Row* out = records.findOrInsertRecord(row);
        if (out == nullptr)
            break;
        for (const HistoryRecordSet::Requested& r : requested) {
            if (giecSetPowerCell(*out, r, haveP, p, contracted))
                continue;
            // Codes 0 to 5 are also the positions in columns. Codes 6 to 17 ask for counter
            // readings, which a file of increments does not hold, so their cells stay empty.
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

    // The counters as running totals that wrap past their maximum; the
    // readings before the first record read are the last ones that hold a
    // value, in this file or an earlier month's. Without one the first
    // record gives no differences.
    std::vector<int> codes;
    for (int i = 0; i < 6; ++i)
        codes.push_back(890 + i);
    const std::vector<double> before = stdReadingsBefore(file, first, month, codes, kWattKind);
    std::vector<RunningTotal> totals(6, RunningTotal(counterRollover()));
    // The earlier readings come back in the order of codes, so entry i belongs to column i.
    for (int i = 0; i < 6; ++i)
        totals[i].setReference(before[static_cast<size_t>(i)]);
    const int count = file.recordCount();
    for (int index = first; index < count; ++index) {
        if (!file.readRecord(index))
            break;
        const XCDateTime row = historyRowTime(file, dateIndex, period);
        if (!row.isValid())
            continue;
        if (row >= to)
            break;
        // Rows before from are not skipped at this point: their readings must pass through the
        // totals, or the first row written would get a difference over too long a time.
        double current[6];
        giecReadEnergies(file, columns, current);
        bool haveDiff[6] = {false, false, false, false, false, false};
        double diff[6] = {0, 0, 0, 0, 0, 0};
        bool haveStart[6] = {false, false, false, false, false, false};
        double start[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 6; ++i) {
            if (columns[i] < 0)
                continue;
            // The reference has to be taken before next, which moves it on to this reading: the
            // reading at the start of an interval is the one that ended the interval before.
            haveStart[i] = totals[i].hasReference();
            start[i] = totals[i].reference();
            haveDiff[i] = totals[i].next(stdRunningTotalReading(file, columns[i]), diff[i]);
        }
        // Without an earlier reading there is no difference, and so no power for this row either.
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
                // Three blocks of six codes share the columns: 0 to 5 are the differences, 6 to 11
                // the readings at the start of the interval and 12 to 17 those at its end. Codes
                // 2, 8 and 14 thus all belong to column 2.
                if (code <= 5) {
                    if (haveDiff[code])
                        out->setDouble(r.cell, diff[code]);
                } else if (code <= 11) {
                    if (haveStart[code - 6])
                        out->setDouble(r.cell, start[code - 6]);
                } else if (code <= 17) {
                    if (columns[code - 12] >= 0)
                        out->setDouble(r.cell, current[code - 12]);
                }
            }
        }
    }
    return true;
}
