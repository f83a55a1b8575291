// The billing meters' load profile and closings: the answers that carry
// them, their monthly WATT and CLW files and the closing history read back.
#include <cmath>
#include <cstring>
#include <map>

#include "datafiles/ClwFileLayout.h"
#include "datafiles/RecordRowDate.h"
#include "datafiles/XCClwFile.h"
#include "datafiles/XCStdFile.h"
#include "drivers/energy_meters/BillingMeterTable.h"
#include "drivers/energy_meters/XCDriverDeviceBillingMeter.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/text/TextEncoding.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Request kinds of the downloads: the closings of a contract (type 134)
// and the integrated totals of a period (189).
enum BillingDownloadRequest { kBillingClosings = 4, kBillingProfile = 18 };

// The counters run up to 999999999 and then start again at 0; a counter
// that falls from above 98 % of that has gone round.
const double kBillingCounterModulus = 1000000000.0;
// Given to getDataFilePath as the size of a wchar_t array. The callers set path[0] to 0 first and
// then take a path still empty as "no file of that month".
const int kBillingPathSize = 1024;

// Low byte first: FF C9 9A 3B gives 999999999, the highest count, which still fits a signed 32-bit
// value. The length is not tested here, so the caller must have made sure that four bytes follow
// p.
int32_t billingLe32(const uint8_t* p) {
    return static_cast<int32_t>(XCDriverDeviceBillingMeter::readLe32(p));
}

// Brings every date of a month to the same value, the one its monthly file is opened by: the 17th
// at 10:15 becomes the 1st at 00:00.
XCDateTime billingMonthStart(const XCDateTime& date) {
    XCDateTime out;
    out.set(date.getYear(), date.getMonth(), 1, 0, 0, 0, 0, 0);
    return out;
}

// A closing's date as the row of a history read: a closing is dated by its
// own time, not at the end of a store period.
XCDateTime billingRowTime(double unixTime) {
    return recordRowDate(unixTime, XCTimeSpan());
}

// One record of a closing file as the readers see it: the file positioned
// on the record, the value of a column code 3000..3020 (0 when the file
// lacks it) and the record's row time.
struct BillingClosingView {
    // The file and the columns belong to the running visitBillingClosings call, and the values are
    // those of the record read last. A visitor must copy what it needs and must not keep the view.
    XCClwFile& file;
    const int* columns;
    XCDateTime row;
    // The code is used directly as an index into 21 entries, so it must lie in 3000..3020. A
    // column the file lacks and a stored 0 look the same to the caller.
    double value(int code) const {
        return columns[code - 3000] >= 0 ? file.getRecordDouble(columns[code - 3000]) : 0.0;
    }
};

// Visits in order the records of the closing file at path whose row time
// is in [from, to); the visitor returns false to stop. False when the file
// cannot be opened or has no date variable.
template <typename Visit>
bool visitBillingClosings(const wchar_t* path, const XCDateTime& from, const XCDateTime& to, Visit visit) {
    if (path[0] == 0)
        return false;
    XCClwFile file;
    if (!file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    // Looked up once for the file and used for each of its records; entry i is the column of code
    // 3000 + i, or negative when the file lacks it.
    int columns[21];
    for (int i = 0; i < 21; ++i)
        columns[i] = file.findRecordVariable(3000 + i);
    const int count = file.recordCount();
    for (int index = 0; index < count; ++index) {
        // A record that cannot be read ends the visit. The result is still true, and the records
        // visited before it stay with the caller.
        if (!file.readRecord(index))
            break;
        const XCDateTime row = billingRowTime(file.getRecordDouble(dateIndex));
        // The lower bound belongs to the range and the upper one does not, so two ranges that meet
        // at a time do not both give the closing dated there.
        if (!row.isValid() || row < from)
            continue;
        // The first row at or past the end stops the loop; the records behind it in the file are
        // not looked at.
        if (row >= to)
            break;
        // A visitor that stops does not make the result false: false is kept for a file that could
        // not be used at all.
        if (!visit(BillingClosingView{file, columns, row}, file.getRecordDouble(dateIndex)))
            break;
    }
    return true;
}

} // namespace

RunningTotalRollover XCDriverDeviceBillingMeter::counterRollover() {
    // The counters run to 999999999 and go on at 0.
    return RunningTotalRollover{kBillingCounterModulus - 1.0, 1.0, RunningTotalRollover::kFraction};
}

// The downloads and the history share one rule for a counter that goes round:
// readCounterRecordFile builds its running totals from the same counterRollover. The result says
// whether out holds an increment.
bool XCDriverDeviceBillingMeter::counterIncrement(double previous, double current, double& out) {
    return RunningTotal::increment(previous, current, counterRollover(), out);
}

// ------------------------------------------------------------ answers

bool XCDriverDeviceBillingMeter::parseProfileAnswer(const uint8_t* a, int n, bool oneInterval,
                                                    std::vector<BillingProfileRecord>& out) {
    // Keeps out strictly ascending over all answers of a transfer, since the caller hands in the
    // same vector each time. After 10:00 and 11:00 a second 11:00 is dropped, as is an interval
    // without a valid date. storeProfileRecords relies on this order.
    auto append = [&out](const BillingProfileRecord& record) {
        if (!record.date.isValid())
            return;
        if (out.empty() || out.back().date < record.date)
            out.push_back(record);
    };
    if (oneInterval) {
        // Eight objects of address, value and quality, then the time tag at
        // 61..65, before the checksum and the end byte.
        if (n < 66 + 2)
            return false;
        BillingProfileRecord record;
        for (int i = 0; i < 8; ++i) {
            // Object i has its address at 13 + 6i, its value in the four bytes after it and its
            // quality at 18 + 6i. For the last one, i = 7, these are 55, 56..59 and 60, so the
            // time tag begins at 61.
            record.values[i] = billingLe32(a + 13 + 6 * i + 1);
            record.qualities[i] = a[13 + 6 * i + 5];
        }
        record.date = decodeTimeTag(a + 61);
        append(record);
        return true;
    }
    // Blocks of 46 bytes: a leading byte, eight values with their quality,
    // the time tag.
    for (int b = 13; b + 45 < n - 2; b += 46) {
        BillingProfileRecord record;
        for (int i = 0; i < 8; ++i) {
            // Without object addresses the step is 5 bytes: the eighth value is at b + 36..39 and
            // its quality at b + 40, right before the tag at b + 41.
            record.values[i] = billingLe32(a + b + 1 + 5 * i);
            record.qualities[i] = a[b + 1 + 5 * i + 4];
        }
        record.date = decodeTimeTag(a + b + 41);
        append(record);
    }
    // Also true when not one whole block fitted. Nothing is appended then, and the transfer goes
    // on with the next answer.
    return true;
}

bool XCDriverDeviceBillingMeter::parseClosingAnswer(const uint8_t* a, int n, BillingClosingRecord& out) {
    // The closing runs up to byte 75; the checksum and end byte follow.
    if (n < 76 + 2)
        return false;
    // Clears what an earlier answer left in out. The fields this method does not fill, such as
    // reserve7 and reserve8, keep the values of a fresh record.
    out = BillingClosingRecord();
    // Record addresses 134..136 are the contracts 1..3.
    out.contract = static_cast<uint8_t>((a[12] + 123) & 0xFF);
    // The sum in one byte turns 134 into 257 & 255 = 1 and 136 into 3, while 133 gives 0 and is
    // refused. The second byte must be 20..29, which become the tariffs 0..9.
    if (out.contract < 1 || out.contract > 3 || a[13] < 20 || a[13] > 29)
        return false;
    out.tariff = static_cast<uint8_t>(a[13] - 20);
    out.activeAbs = billingLe32(a + 14);
    out.activeInc = billingLe32(a + 18);
    out.activeQuality = a[22];
    out.reactiveIndAbs = billingLe32(a + 23);
    out.reactiveIndInc = billingLe32(a + 27);
    out.reactiveIndQuality = a[31];
    out.reactiveCapAbs = billingLe32(a + 32);
    out.reactiveCapInc = billingLe32(a + 36);
    out.reactiveCapQuality = a[40];
    // Bytes 41..50 are passed over: the three energies end with the quality at 40, and the demand
    // begins at 51.
    out.maxDemand = billingLe32(a + 51);
    out.maxDemandDate = decodeTimeTag(a + 55);
    out.maxDemandQuality = a[60];
    out.excess = billingLe32(a + 61);
    out.excessQuality = a[65];
    out.beginDate = decodeTimeTag(a + 66);
    out.endDate = decodeTimeTag(a + 71);
    // Both ends are needed: the begin date chooses the monthly file and dates the record, and the
    // end date is what lastClosingEnd continues from. A maximum demand without a valid date is
    // accepted and stored with the time 0.
    return out.beginDate.isValid() && out.endDate.isValid();
}

// ------------------------------------------------------------ files

bool XCDriverDeviceBillingMeter::createClosingFile(const XCWString& path) {
    XCWString wide(L"Drv");
    wide += getType();
    XCString name;
    wideToUtf8(name, wide);
    // The driver's type name, with "Drv" before it, goes into the layout in UTF-8, converted from
    // the wide text above.
    ClwFileLayout layout(name.data(), "Alpha", true);
    layout.addHeaderDouble(1, 392, 1.0);
    // One entry for each code from 3000 on. Type 1 is given to the contract, the tariff and the
    // seven qualities 3013..3019, type 0 to the readings and times. The order must match the
    // values array in storeClosingRecords.
    const int types[21] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0};
    for (int i = 0; i < 21; ++i)
        layout.addRecordVariable(types[i], 3000 + i);
    // The directories come first; when they cannot be made, no file is written and the result is
    // false.
    return createParentDirectories(path) && writeClwFile(path, layout);
}

bool XCDriverDeviceBillingMeter::storeProfileRecords(const std::vector<BillingProfileRecord>& records,
                                                     XCDateTime& lastStored) {
    // Held over the whole batch and taken on the same mutex as in storeClosingRecords, so the two
    // do not write their files at the same time.
    CSyncLock files(&fileMutex);
    files.lock(0xFFFFFFFFu);
    XCStdFile file;
    // No year and month give -1, so the first record opens its file.
    int month = -1;
    int columns[17];
    // The position carries the meaning: 0..7 are the values of the eight objects, 8..15 their
    // qualities in the same order, and 16 is the date. The loops below count on these offsets.
    const int codes[17] = {890,  891,  892,  893,  894,  895,  3021, 3022,         3023,
                           3024, 3025, 3026, 3027, 3028, 3029, 3030, kDateVariable};
    // The newest interval of the month's file: one the meter gives again (a
    // window whose start it reads as included, or a window asked twice) is
    // already there and is passed over, so that the intervals after it are
    // stored and the download goes on from them.
    XCDateTime newest;
    for (const BillingProfileRecord& record : records) {
        // Different for each month, also across a year: December 2023 gives 2023 * 12 + 12 = 24288
        // and January 2024 gives 24289.
        const int key = record.date.getYear() * 12 + record.date.getMonth();
        if (key != month) {
            file.close();
            try {
                openWattFile(file, billingMonthStart(record.date));
            } catch (...) {
                // The month's file could not be created or an existing one
                // does not open: stop here.
                return false;
            }
            // Set only after the file has opened, together with the columns and the newest date,
            // which belong to this one file.
            month = key;
            for (int i = 0; i < 17; ++i)
                columns[i] = file.findRecordVariable(codes[i]);
            // An empty file leaves newest invalid, and then no interval counts as already there.
            newest = file.recordCount() > 0 ? file.lastRecordDate() : XCDateTime();
        }
        // With 10:00 as the newest and 10:00 and 11:00 received, the first only moves lastStored
        // to 10:00 and the second is appended. A lastStored that is already later is not moved
        // back.
        if (newest.isValid() && !(newest < record.date)) {
            if (!lastStored.isValid() || lastStored < record.date)
                lastStored = record.date;
            continue;
        }
        if (!file.newRecord())
            return false;
        // A column that the month's file lacks is left out and does not fail the record.
        for (int i = 0; i < 8; ++i)
            if (columns[i] >= 0)
                file.setRecordDouble(columns[i], record.values[i]);
        for (int i = 0; i < 8; ++i)
            if (columns[8 + i] >= 0)
                file.setRecordDouble(columns[8 + i], record.qualities[i]);
        if (columns[16] >= 0)
            file.setRecordDouble(columns[16], record.date.toUnixTime());
        if (!file.appendRecord())
            return false;
        // Moved only after the append has succeeded. When a later record fails, lastStored still
        // names the last interval in the file, and downloadProfileWindow goes on from there.
        lastStored = record.date;
        newest = record.date;
    }
    return true;
}

bool XCDriverDeviceBillingMeter::storeClosingRecords(const std::vector<BillingClosingRecord>& records) {
    CSyncLock files(&fileMutex);
    files.lock(0xFFFFFFFFu);
    XCClwFile file;
    int month = -1;
    int columns[22];
    for (const BillingClosingRecord& record : records) {
        // The closing belongs to the month it begins in, whatever its end. The records come
        // contract by contract, so the month can go back when the next contract starts; any change
        // of the key, not only a later month, changes the file.
        const int key = record.beginDate.getYear() * 12 + record.beginDate.getMonth();
        if (key != month) {
            file.close();
            try {
                // An existing file that does not open is left alone, never
                // created again over the month's closings.
                openMonthFile(file, billingMonthStart(record.beginDate), kClwKind,
                              static_cast<CreateFile>(&XCDriverDeviceBillingMeter::createClosingFile),
                              "Can't create CLW file!", "Can't open CLW file!");
            } catch (...) {
                return false;
            }
            month = key;
            for (int i = 0; i < 21; ++i)
                columns[i] = file.findRecordVariable(3000 + i);
            columns[21] = file.findRecordVariable(kDateVariable);
        }
        if (!file.clearRecord())
            return false;
        // Entry i is written to the column of code 3000 + i, so the order here is the file's
        // meaning: moving an entry changes what readClosingFile and readClosingList read. The
        // maximum demand's time at 3010 is 0 when it has none.
        const double values[21] = {static_cast<double>(record.contract),
                                   static_cast<double>(record.tariff),
                                   static_cast<double>(record.activeAbs),
                                   static_cast<double>(record.activeInc),
                                   static_cast<double>(record.reactiveIndAbs),
                                   static_cast<double>(record.reactiveIndInc),
                                   static_cast<double>(record.reactiveCapAbs),
                                   static_cast<double>(record.reactiveCapInc),
                                   static_cast<double>(record.maxDemand),
                                   static_cast<double>(record.excess),
                                   record.maxDemandDate.isValid() ? record.maxDemandDate.toUnixSeconds()
                                                                  : 0.0,
                                   static_cast<double>(record.reserve7),
                                   static_cast<double>(record.reserve8),
                                   static_cast<double>(record.activeQuality),
                                   static_cast<double>(record.reactiveIndQuality),
                                   static_cast<double>(record.reactiveCapQuality),
                                   static_cast<double>(record.reserve7Quality),
                                   static_cast<double>(record.reserve8Quality),
                                   static_cast<double>(record.maxDemandQuality),
                                   static_cast<double>(record.excessQuality),
                                   static_cast<double>(record.endDate.toUnixSeconds())};
        for (int i = 0; i < 21; ++i)
            if (columns[i] >= 0)
                file.setRecordDouble(columns[i], values[i]);
        // The begin of the closing dates the record; visitBillingClosings selects by this date,
        // while the end travels as the value 3020.
        if (columns[21] >= 0)
            file.setRecordDouble(columns[21], record.beginDate.toUnixSeconds());
        // The records appended before a failure stay in their files; the caller learns only that
        // the batch was not completed.
        if (!file.appendRecord())
            return false;
    }
    return true;
}

// Takes the file's last record as the newest, which holds because storeProfileRecords appends only
// intervals later than the one before.
bool XCDriverDeviceBillingMeter::lastProfileDate(const XCDateTime& month, XCDateTime& out) {
    wchar_t path[kBillingPathSize];
    path[0] = 0;
    getDataFilePath(path, kBillingPathSize, month, kWattKind);
    if (path[0] == 0)
        return false;
    XCStdFile file(true);
    if (!file.open(XCWString(path), true))
        return false;
    // A file without records counts as not found, so that the caller goes on to the month before.
    if (file.recordCount() <= 0)
        return false;
    out = file.lastRecordDate();
    return out.isValid();
}

// Answers from the end date of the record appended last, not from its begin, so that the download
// goes on where that closing stopped.
bool XCDriverDeviceBillingMeter::lastClosingEnd(const XCDateTime& month, XCDateTime& out) {
    wchar_t path[kBillingPathSize];
    path[0] = 0;
    getDataFilePath(path, kBillingPathSize, month, kClwKind);
    if (path[0] == 0)
        return false;
    XCClwFile file;
    if (!file.open(XCWString(path), true))
        return false;
    const int count = file.recordCount();
    const int end = file.findRecordVariable(3020);
    // A file that lacks the end column or whose last record cannot be read gives false, and the
    // search goes on with an earlier month.
    if (count <= 0 || end < 0 || !file.readRecord(count - 1))
        return false;
    out = XCDateTime(file.getRecordDouble(end));
    return out.isValid();
}

// ------------------------------------------------------------ downloads

int XCDriverDeviceBillingMeter::downloadProfileWindow(XCDriverConnection* line, const ProfileRequest& how,
                                                      const XCTimeSpan& period, XCDateTime& resume,
                                                      bool& continuing) {
    // Everything is measured against the last full period: with a period of an hour and a time of
    // 11:20 this is 11:00. The result is 2 when the window reaches past it and 1 when there is
    // more to ask for or to repeat. A refused profile gives how.refusedResult.
    XCDateTime hourStart = nowUtc();
    hourStart.truncateToPeriod(period);
    const XCTimeSpan hour(0, 1, 0, 0, 0, 0);
    XCDateTime start, end;
    // Without a point to resume from, the files decide: this month's, then those of the two months
    // before. The first with a last interval gives the start; with none, it is the beginning of
    // the month two back.
    if (!resume.isValid()) {
        XCDateTime month = dataFileMonth(hourStart, 0);
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i, month = dataFileMonth(month, -1))
            found = lastProfileDate(month, start);
        if (!found)
            start = dataFileMonth(hourStart, -2);
        end = start + hour;
    } else if (continuing) {
        // The interval at resume is already stored, so the window starts one minute after it,
        // while the end still counts from resume: 10:00 gives 10:01 to 11:00.
        start = resume + XCTimeSpan(0, 0, 1, 0, 0, 0);
        end = resume + hour;
    } else {
        // Here nothing says that resume itself is stored, so it is asked for too. If it is in the
        // file after all, storeProfileRecords passes it over.
        start = resume;
        end = start + hour;
    }
    uint8_t startTag[5], endTag[5];
    encodeTimeTag(start, startTag);
    encodeTimeTag(end, endTag);

    XCIEC8705102Transaction t;
    prepareLink(t);
    if (!startSession(line, t)) {
        // The next turn asks from resume itself; resume has not been moved, so no interval is lost
        // by the failed session.
        continuing = false;
        return 1;
    }
    // Integrated totals of the integration period (object 9); a meter that
    // refuses it is asked for the objects 1..8 one interval per answer.
    uint8_t objects[13];
    // The request is 12 bytes: record address, object and the two time tags of 5 bytes. The second
    // form needs 13, because it names a first and a last object; this is why the tags are copied
    // again one place further on.
    objects[0] = static_cast<uint8_t>(how.recordAddress);
    objects[1] = 9;
    std::memcpy(objects + 2, startTag, 5);
    std::memcpy(objects + 7, endTag, 5);
    bool oneInterval = false;
    bool available = exchangeRequest(line, t, kBillingProfile, objects, 12) && lastCot == 7;
    // Cause 18 is an answer and not a refusal: the window is empty. Only another cause than 7 or
    // 18 leads to the second request.
    bool none = lastCot == 18;
    if (!available && !none) {
        objects[1] = 1;
        objects[2] = 8;
        std::memcpy(objects + 3, startTag, 5);
        std::memcpy(objects + 8, endTag, 5);
        const bool answered = exchangeRequest(line, t, how.perIntervalKind, objects, 13);
        none = lastCot == 18;
        available = answered && lastCot == 7;
        // Must go with the request that was answered: it tells parseProfileAnswer to read eight
        // addressed objects of 6 bytes in place of the blocks of 46.
        oneInterval = true;
        // Both forms were turned down. The session is closed, resume stays as it was and the
        // caller's own result for this case is returned.
        if (!available && !none) {
            endSession(line, t);
            continuing = false;
            return how.refusedResult;
        }
    }
    if (!available) {
        // The meter keeps no profile in that window.
        endSession(line, t);
        continuing = false;
        // A window that reaches past the last full period may still fill, so resume is left and
        // the same window is asked for again. With hourStart at 11:00, an end of 12:00 stops here,
        // and one of 11:00 goes on.
        if (end > hourStart)
            return 2;
        // The window lies in the past and stays empty, so the search moves on by its whole length;
        // otherwise the same empty hour would be asked for without end.
        resume = end;
        return 1;
    }
    // The list is a member and still holds the window before.
    profileRecords.clear();
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    // 10 ends the transfer; a lost answer, another cause or an answer too
    // short for its interval breaks it off.
    bool broken = false;
    for (;;) {
        if (!readNextAnswer(line, t) || (lastCot != 5 && lastCot != 10)) {
            broken = true;
            break;
        }
        if (lastCot == 10)
            break;
        // The intervals of all answers gather in one list. A failed parse keeps those of the
        // answers before it.
        if (!parseProfileAnswer(a, answerOf(t, a), oneInterval, profileRecords)) {
            broken = true;
            break;
        }
    }
    // Ended before the files are touched, so waiting for the file mutex does not hold the session
    // open.
    endSession(line, t);
    const XCDateTime before = resume;
    // Done also after a broken transfer: the intervals that did arrive are in ascending order, so
    // storing them and resuming after the last one leaves no gap before it.
    const bool stored = storeProfileRecords(profileRecords, resume);
    if (!stored || broken) {
        // The next window starts after the last interval stored, or this
        // one is asked for again.
        if (!(resume == before))
            continuing = true;
        // Returned even when the window reaches the present, because part of it is still to be
        // fetched.
        return 1;
    }
    continuing = true;
    if (end > hourStart)
        return 2;
    // A past window without intervals: the next one follows it.
    if (profileRecords.empty())
        resume = end;
    // With intervals stored, resume is the last one of them and continuing is set, so the next
    // window begins one minute after it.
    return 1;
}

int XCDriverDeviceBillingMeter::downloadClosingWindow(XCDriverConnection* line, const XCTimeSpan& period,
                                                      XCDateTime& resume) {
    XCDateTime dayStart = nowUtc();
    dayStart.truncateToPeriod(period);
    // A resume date outside two years back to one year ahead is not used; in 2024 the years 2022
    // to 2025 pass. The start is then taken from the files as on a first run.
    const bool resumed = resume.isValid() && resume.isValidCalendarTime() &&
                         resume.getYear() >= dayStart.getYear() - 2 &&
                         resume.getYear() <= dayStart.getYear() + 1;
    XCDateTime start;
    if (resumed) {
        start = resume;
    } else {
        XCDateTime month = dataFileMonth(dayStart, 0);
        bool found = false;
        // This month's file and the eleven before it are tried, newest first. With no closing in
        // any of them, the start is the beginning of the month twelve back.
        for (int i = 0; i < 12 && !found; ++i, month = dataFileMonth(month, -1))
            found = lastClosingEnd(month, start);
        if (!found)
            start = dataFileMonth(dayStart, -12);
    }
    const XCTimeSpan month30(30, 0, 0, 0, 0, 0);
    const XCTimeSpan fiveMinutes(0, 0, 5, 0, 0, 0);
    // A long backlog is fetched in steps of 30 days, a short one in steps of one period: 60 days
    // behind gives a window of 30 days, 10 days behind one period.
    XCDateTime end = dayStart - start > month30 ? start + month30 : start + period;
    // Makes up for the five minutes that this method takes off resume when it ends. With a period
    // of one day, a resume of 23:55 on the 4th gives an end of 00:00 on the 6th and not 23:55 on
    // the 5th.
    if (resumed)
        end += fiveMinutes;
    uint8_t startTag[5], endTag[5];
    encodeTimeTag(start, startTag);
    encodeTimeTag(end, endTag);

    XCIEC8705102Transaction t;
    prepareLink(t);
    if (!startSession(line, t))
        return 1;
    closingRecords.clear();
    bool error = false;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    // One session serves the three contracts, each with its own request over the same window. The
    // first error ends the loop, so the contracts after it are not asked.
    for (int address = 134; address <= 136 && !error; ++address) {
        uint8_t objects[11];
        objects[0] = static_cast<uint8_t>(address);
        std::memcpy(objects + 1, startTag, 5);
        std::memcpy(objects + 6, endTag, 5);
        // Cause 255 is treated like a lost answer. It must be told apart from the other causes,
        // which only mean that this contract has nothing to give.
        if (!exchangeRequest(line, t, kBillingClosings, objects, 11) || lastCot == 255) {
            error = true;
            break;
        }
        if (lastCot != 7)
            continue; // no closings of this contract in the window
        for (;;) {
            if (!readNextAnswer(line, t) || (lastCot != 5 && lastCot != 10)) {
                error = true;
                break;
            }
            // Ends this contract's closings only; the loop goes on with the next address.
            if (lastCot == 10)
                break;
            BillingClosingRecord record;
            if (!parseClosingAnswer(a, answerOf(t, a), record)) {
                error = true;
                break;
            }
            closingRecords.push_back(record);
        }
    }
    // A bad answer discards the whole window: nothing of it is written.
    if (error)
        closingRecords.clear();
    endSession(line, t);
    // After an error the list is empty; then no file is opened and the call returns true, which is
    // why error is tested as well below.
    const bool stored = storeClosingRecords(closingRecords);
    // A failed window is asked for again at the next turn, also when it
    // reaches the present.
    if (error || !stored)
        return 1;
    if (end > dayStart) {
        // Counted from dayStart and not from end, which lies ahead of it: closings made between
        // the two are still to come and must fall into the next window.
        resume = dayStart - fiveMinutes;
        return 2;
    }
    // The next window begins five minutes before the end of this one, so a closing right at the
    // boundary is inside it.
    resume = end - fiveMinutes;
    return 1;
}

// ------------------------------------------------------------ counter history

bool XCDriverDeviceBillingMeter::readCounterRecordFile(
    HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& requested,
    const XCDateTime& month, unsigned kind, const XCDateTime& from, const XCDateTime& to,
    const CounterHistoryLayout& layout) {
    // False means that the month's file cannot be used: no path, not opened, no date variable or
    // no period. A usable file without rows in the range gives true and adds nothing.
    wchar_t path[kBillingPathSize];
    path[0] = 0;
    getDataFilePath(path, kBillingPathSize, month, kind);
    if (path[0] == 0)
        return false;
    XCStdFile file(true);
    if (!file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    // The file's own period comes first, since its records were written with it; the present store
    // period serves only when the file has none.
    const XCTimeSpan period = file.getPeriod().getTotalSeconds() > 0 ? file.getPeriod() : storePeriod();
    const int periodSeconds = static_cast<int>(period.getTotalSeconds());
    if (periodSeconds <= 0)
        return false;
    // A record is dated at the end of its period and its row at the beginning. With hourly records
    // the row 10:00 is stored as 11:00, so the bounds are moved by one period before they are
    // compared with stored dates.
    if (file.recordCount() <= 0 || to + period < file.firstRecordDate() ||
        file.lastRecordDate() < from + period)
        return true;
    // The file's column of each variable's store code, -1 when absent.
    auto storeCodeOf = [this](uint32_t code) {
        XCVSVariable* v = findVariableByCode(code);
        return v != nullptr && v->getStoreInfo() != nullptr ? v->getStoreInfo()->getStoreCode() : -1;
    };
    auto columnOf = [&file, &storeCodeOf](uint32_t code) {
        // -1 stands for both cases, a variable without a store code and a code that this file has
        // no column for.
        const int storeCode = storeCodeOf(code);
        return storeCode >= 0 ? file.findRecordVariable(storeCode) : -1;
    };
    auto contains = [](const std::vector<uint32_t>& codes, uint32_t code) {
        for (uint32_t c : codes)
            if (c == code)
                return true;
        return false;
    };
    // The vectors sized by this number run in parallel: index i means the same counter in
    // layout.counters, its code, column, running total and readings.
    const size_t counters = layout.counters.size();
    auto counterIndex = [&layout, counters](uint32_t code) {
        for (size_t i = 0; i < counters; ++i)
            if (layout.counters[i] == code)
                return static_cast<int>(i);
        return -1;
    };
    std::vector<int> counterCodes(counters), counterColumns(counters);
    for (size_t i = 0; i < counters; ++i) {
        counterCodes[i] = storeCodeOf(layout.counters[i]);
        counterColumns[i] = counterCodes[i] >= 0 ? file.findRecordVariable(counterCodes[i]) : -1;
    }
    // Entry k belongs to requested[k]. The columns are found once here and not again for each row.
    std::vector<int> columns;
    for (const HistoryRecordSet::Requested& r : requested)
        columns.push_back(columnOf(r.code));
    const int first = findFirstStdRecordAtOrAfter(file, from + period);
    if (first < 0)
        return true;

    // The counters before the first row: the last reading that holds each,
    // in this file or an earlier month's (the running-total rule), so a
    // record without a counter's reading or a month's last record without it
    // loses no growth.
    std::vector<int> lookedFor;
    std::vector<size_t> lookedForCounter;
    // Only counters with a column in this file are looked for. lookedForCounter leads back to
    // them: when counters 0 and 2 have columns, entry 1 of the found readings belongs to counter
    // 2.
    for (size_t i = 0; i < counters; ++i)
        if (counterColumns[i] >= 0) {
            lookedFor.push_back(counterCodes[i]);
            lookedForCounter.push_back(i);
        }
    XCDateTime firstDate;
    if (!lookedFor.empty() && file.readRecord(first))
        file.getRecordDate(firstDate);
    const std::vector<double> before = lookedFor.empty()
                                           ? std::vector<double>()
                                           : stdReadingsBefore(file, first, firstDate, lookedFor, kind);
    std::vector<RunningTotal> totals(counters, RunningTotal(counterRollover()));
    for (size_t k = 0; k < lookedFor.size(); ++k)
        totals[lookedForCounter[k]].setReference(before[k]);
    std::vector<double> previous(counters, 0.0);
    std::vector<char> havePrevious(counters, 0);
    double contracted[27];
    contractedPowers(contracted);
    const uint32_t md = firstBillingCode + BillingMeterTable::kMD;
    const uint32_t firstPower = firstBillingCode + BillingMeterTable::kFirstContractedPower;
    const uint32_t firstExcess = firstBillingCode + BillingMeterTable::kFirstExcess;
    std::vector<double> current(counters), increment(counters);
    std::vector<char> haveIncrement(counters);
    const int count = file.recordCount();
    for (int index = first; index < count; ++index) {
        if (!file.readRecord(index))
            continue; // a record that fails its check is skipped
        const XCDateTime row = historyRowTime(file, dateIndex, period);
        if (!row.isValid())
            continue;
        if (row >= to)
            break;
        // Each counter is advanced on each readable row, whether it was requested or not, because
        // the demand and the later rows depend on its reference.
        for (size_t i = 0; i < counters; ++i) {
            haveIncrement[i] = 0;
            havePrevious[i] = 0;
            if (counterColumns[i] < 0)
                continue;
            // The row's beginning reading is the reference it is measured
            // against; a record without the reading keeps that reference.
            havePrevious[i] = totals[i].hasReference();
            // Must be taken before next() below, which can move the reference to this record's
            // reading.
            previous[i] = totals[i].reference();
            current[i] = file.getRecordDouble(counterColumns[i]);
            haveIncrement[i] = totals[i].next(stdRunningTotalReading(file, counterColumns[i]), increment[i]);
        }
        // Demand per hour over the row's period, from the active energy.
        const bool haveDemand = layout.demandCounter < counters && haveIncrement[layout.demandCounter];
        // An increment of 250 over a period of 900 seconds gives 250 * 3600 / 900 = 1000. Without
        // an increment the 0 only fills the variable; haveDemand keeps it from being used.
        const double demand = haveDemand ? increment[layout.demandCounter] * 3600.0 / periodSeconds : 0.0;
        // Rows before the range have done their part by moving the references; they get no row in
        // the answer.
        if (row >= from) {
            HistoryRecordSet::Row* out = records.findOrInsertRecord(row);
            if (out == nullptr)
                break;
            // The order of the tests matters: a value that the file holds in a column of its own
            // is taken before the calculated ones, so means, demand and excesses are worked out
            // only when they were not stored.
            for (size_t k = 0; k < requested.size(); ++k) {
                const uint32_t code = requested[k].code;
                const int cell = requested[k].cell;
                const int column = columns[k];
                const int counter = counterIndex(code);
                if (counter >= 0) {
                    // A counter's code gives its growth in the row and not its reading; the
                    // readings are asked for by the begin and end codes further down. Without an
                    // increment the cell stays unset.
                    if (column >= 0 && haveIncrement[counter])
                        out->setDouble(cell, increment[counter]);
                } else if (code >= firstPower && code < firstPower + 27) {
                    out->setDouble(cell, contracted[code - firstPower]);
                } else if (column >= 0) {
                    out->setDouble(cell, file.getRecordDouble(column));
                } else if (contains(layout.meansOfThreeBefore, code) ||
                           contains(layout.sumsOfThreeBefore, code)) {
                    const bool mean = contains(layout.meansOfThreeBefore, code);
                    // The three codes right before the requested one are the operands: code 10
                    // would take 7, 8 and 9. All three columns must be there, or the cell stays
                    // unset.
                    const int a = columnOf(code - 3), b = columnOf(code - 2), c = columnOf(code - 1);
                    if (a >= 0 && b >= 0 && c >= 0)
                        out->setDouble(cell, mean ? averageOfThreeRecordValues(file, a, b, c)
                                                  : sumOfThreeRecordValues(file, a, b, c));
                } else if (code == md) {
                    if (haveDemand)
                        out->setDouble(cell, demand);
                } else if (code >= firstExcess && code < firstExcess + 27) {
                    // The contracted value is divided by 1000 before the comparison: 5000 becomes
                    // 5, and a demand of 7 gives (7 - 5) * (7 - 5) = 4. A demand at or below the
                    // power leaves the cell unset, not 0.
                    const double power = contracted[code - firstExcess] / 1000.0;
                    if (haveDemand && demand > power)
                        out->setDouble(cell, (demand - power) * (demand - power));
                } else if (code >= layout.firstBegin && code < layout.firstBegin + layout.readings) {
                    // The offset is used as a counter index, so layout.counters must begin with
                    // the readings in the order of the begin and end codes.
                    const uint32_t i = code - layout.firstBegin;
                    if (counterColumns[i] >= 0 && havePrevious[i])
                        out->setDouble(cell, previous[i]);
                } else if (code >= layout.firstEnd && code < layout.firstEnd + layout.readings) {
                    const uint32_t i = code - layout.firstEnd;
                    if (counterColumns[i] >= 0)
                        out->setDouble(cell, current[i]);
                }
            }
        }
    }
    return true;
}

// ------------------------------------------------------------ history

bool XCDriverDeviceBillingMeter::readClosingFile(HistoryRecordSet& records,
                                                 const std::vector<HistoryRecordSet::Requested>& requested,
                                                 const XCDateTime& month, const XCDateTime& from,
                                                 const XCDateTime& to) {
    wchar_t path[kBillingPathSize];
    path[0] = 0;
    getDataFilePath(path, kBillingPathSize, month, kClwKind);
    // Fetched once for the file; the contracted powers come from the driver and not from the
    // closings, so each row gets the same ones.
    double contracted[27];
    contractedPowers(contracted);
    const uint32_t firstFamily = firstBillingCode + BillingMeterTable::kFirstFamily;
    const uint32_t lastFamily = firstBillingCode + BillingMeterTable::kLastFamily;
    const uint32_t dtBegin = firstBillingCode + BillingMeterTable::kDtBegin;
    const uint32_t dtEnd = firstBillingCode + BillingMeterTable::kDtEnd;
    const uint32_t firstPower = firstBillingCode + BillingMeterTable::kFirstContractedPower;
    return visitBillingClosings(path, from, to, [&](const BillingClosingView& record, double date) {
        auto value = [&record](int code) { return record.value(code); };
        const int contract = static_cast<int>(value(3000));
        const int tariff = static_cast<int>(value(3001));
        // Closings with the same begin share one row: each record fills the cells of its own
        // contract and tariff and leaves the others.
        HistoryRecordSet::Row* out = records.findOrInsertRecord(record.row);
        if (out == nullptr)
            return false;
        for (const HistoryRecordSet::Requested& r : requested) {
            const uint32_t code = r.code;
            if (code >= firstFamily && code <= lastFamily) {
                // Thirty codes make a group: three contracts with ten tariffs each, the total
                // (tariff 0) last. Offset 194 is group 6, contract 2, tariff 5; offset 199 is the
                // same group and contract with tariff 0.
                const int i = static_cast<int>(code - firstFamily);
                const int group = i / 30;
                const int c = (i / 10) % 3 + 1;
                const int t = i % 10 + 1 == 10 ? 0 : i % 10 + 1;
                if (c != contract || t != tariff)
                    continue;
                // The absolute readings of the three energies; the increment of each is in the
                // next code.
                const int absolute[3] = {3002, 3004, 3006};
                if (group <= 5) {
                    // Groups 0..5 follow the columns 3002..3007 directly, absolute and increment
                    // in turn.
                    out->setDouble(r.cell, value(3002 + group));
                } else if (group <= 8) {
                    // The reading at the begin of the period: absolute less
                    // increment, gone round the counter when below zero.
                    const int a = absolute[group - 6];
                    // An absolute reading of 15 with an increment of 25 gives -10, and with the
                    // modulus 999999990: the counter went round during the period.
                    double begin = value(a) - value(a + 1);
                    if (begin < 0)
                        begin += kBillingCounterModulus;
                    out->setDouble(r.cell, begin);
                } else if (group <= 11) {
                    out->setDouble(r.cell, value(absolute[group - 9]));
                } else if (group == 12) {
                    out->setDouble(r.cell, value(3008));
                } else if (group == 13) {
                    out->setDouble(r.cell, value(3010));
                } else if (group == 14) {
                    out->setDouble(r.cell, value(3009));
                } else if (group == 15) {
                    // The active increment over the root of the squared active and inductive
                    // increments: 30 and 40 give 30 / 50 = 0.6. Without any energy there is no
                    // ratio, and the cell stays unset.
                    const double root = std::sqrt(value(3003) * value(3003) + value(3005) * value(3005));
                    if (root != 0)
                        out->setDouble(r.cell, value(3003) / root);
                }
            } else if (code >= dtBegin && code < dtEnd) {
                // One code for each contract, whatever the tariff: the records of a contract in
                // the same row write the same begin.
                if (contract == static_cast<int>(code - dtBegin) + 1)
                    out->setDouble(r.cell, date);
            } else if (code >= dtEnd && code < dtEnd + 3) {
                if (contract == static_cast<int>(code - dtEnd) + 1)
                    out->setDouble(r.cell, value(3020));
            } else if (code >= firstPower && code < firstPower + 27) {
                out->setDouble(r.cell, contracted[code - firstPower]);
            }
        }
        return true;
    });
}

bool XCDriverDeviceBillingMeter::readClosingList(HistoryRecordSet& records, int cell, const XCDateTime& month,
                                                 const XCDateTime& from, const XCDateTime& to) {
    wchar_t path[kBillingPathSize];
    path[0] = 0;
    getDataFilePath(path, kBillingPathSize, month, kClwKind);
    // A row has one cell for the whole list, so the closings are gathered by their row time first
    // and handed over only when the file has been read through.
    std::map<uint32_t, std::pair<XCDateTime, XCValueComplexCLW>> rows;
    const bool read = visitBillingClosings(path, from, to, [&](const BillingClosingView& record, double) {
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
        // A closing stored without a time of its maximum demand has 0 here, and the date is built
        // from that 0.
        c.maxDemandTime = XCDateTime(record.value(3010));
        c.periodEnd = XCDateTime(record.value(3020));
        // The first closing of a second creates the entry; those after it are added in file order,
        // so the contracts and tariffs that begin together end up in one value.
        auto& entry = rows[row.toUnixSeconds()];
        entry.first = row;
        entry.second.closings.push_back(c);
        return true;
    });
    if (!read)
        return false;
    for (auto& entry : rows) {
        HistoryRecordSet::Row* out = records.findOrInsertRecord(entry.second.first);
        // Only this row is given up; the rows after it are still tried, unlike in readClosingFile,
        // where the visit ends.
        if (out == nullptr)
            continue;
        XCValue value;
        value.setComplex(entry.second.second);
        out->setValue(cell, value);
    }
    return true;
}
