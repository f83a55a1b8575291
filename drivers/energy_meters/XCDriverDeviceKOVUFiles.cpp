// The KOVU meter's data files: the load-profile and closing downloads of the
// IEC stage, the periodic STD and WATT records and the history read back
// from the STD, WATT and CLW files.
#include <cstring>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/FileSystemCalls.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Request kinds of the downloads.
// Request kinds of the downloads: closings (type 134), the integrated
// totals of a period (189) and those of an object range (190).
enum KovuDownloadRequest { kKovuClosings = 4, kKovuProfile = 18, kKovuProfileObjects = 29 };

const int kKovuPathSize = 1024;
// The energy counters run up to 999999999; a counter that falls from above
// 98 % of that has gone round.
const double kKovuCounterModulus = 1000000000.0;
const double kKovuRolloverThreshold = 979999999.02;
// The six energy totals (AE .. CE4Q), stored in the WATT files.
const uint32_t kKovuFirstTotal = 36;
const uint32_t kKovuLastTotal = 56;
// Counters 33..56, the begin readings 57..80 and the end readings 81..104.
const uint32_t kKovuFirstCounter = 33;
const uint32_t kKovuCounters = 24;
const uint32_t kKovuFirstBegin = 57;
const uint32_t kKovuFirstEnd = 81;
const uint32_t kKovuLastEnd = 104;
const uint32_t kKovuMD = 293;
const uint32_t kKovuFirstMarker = 294;
const uint32_t kKovuLastMarker = 303;
const uint32_t kKovuFirstClosing = 304;
const uint32_t kKovuLastClosing = 1059;
const uint32_t kKovuClosingList = 1060;
const uint32_t kKovuFirstPower = 1061;
const uint32_t kKovuFirstExcess = 1088;
const uint32_t kKovuLastExcess = 1114;

XCDateTime kovuMonthStart(const XCDateTime& date) {
    XCDateTime out;
    out.set(date.getYear(), date.getMonth(), 1, 0, 0, 0, 0, 0);
    return out;
}

// The first day of the month `months` before (negative) or after the date's.
XCDateTime kovuMonthAdd(const XCDateTime& date, int months) {
    const int index = date.getYear() * 12 + (date.getMonth() - 1) + months;
    XCDateTime out;
    out.set(index / 12, index % 12 + 1, 1, 0, 0, 0, 0, 0);
    return out;
}

bool isKovuTotal(uint32_t code) {
    return code >= kKovuFirstTotal && code <= kKovuLastTotal && (code - kKovuFirstTotal) % 4 == 0;
}

// The codes the WATT files answer: the six totals with their begin and end
// readings, the demand and the excesses over the contracted powers.
bool isKovuWattCode(uint32_t code) {
    return isKovuTotal(code) || (code >= 60 && code <= kKovuLastEnd && code % 4 == 0) || code == kKovuMD ||
           (code >= kKovuFirstExcess && code <= kKovuLastExcess);
}

// The increment of a counter from one reading to the next: the counter goes
// round at 10^9; a counter that fell from lower down was reset and gives
// none.
bool kovuIncrement(double previous, double current, double& out) {
    if (current >= previous) {
        out = current - previous;
        return true;
    }
    if (previous > kKovuRolloverThreshold) {
        out = kKovuCounterModulus - previous + current;
        return true;
    }
    return false;
}

} // namespace

// ------------------------------------------------------------ IEC stage

void XCDriverDeviceKOVU::runDueDownload(XCDriverConnection* line) {
    KovuDownloadSlot& slot = downloadSlots[downloadCursor];
    if (!(nowUtc() < slot.nextTime)) {
        setStatus(STATUS_DOWNLOAD_FILE);
        const int result = downloadCursor == 0 ? downloadLoadProfile(line) : downloadClosings(line);
        if (result == 2)
            slot.nextTime += slot.period;
    }
    downloadCursor = downloadCursor == 0 ? 1 : 0;
}

// ------------------------------------------------------------ load profile

int XCDriverDeviceKOVU::downloadLoadProfile(XCDriverConnection* line) {
    KovuDownloadSlot& slot = downloadSlots[0];
    XCDateTime hourStart = nowUtc();
    hourStart.truncateToPeriod(slot.period);
    const XCTimeSpan hour(0, 1, 0, 0, 0, 0);
    XCDateTime start, end;
    if (!slot.resumeTime.isValid()) {
        XCDateTime month = kovuMonthStart(hourStart);
        bool found = false;
        for (int i = 0; i < 3 && !found; ++i, month = kovuMonthAdd(month, -1))
            found = lastProfileDate(month, start);
        if (!found)
            start = kovuMonthAdd(hourStart, -2);
        end = start + hour;
    } else if (slot.continuing) {
        start = slot.resumeTime + XCTimeSpan(0, 0, 1, 0, 0, 0);
        end = slot.resumeTime + hour;
    } else {
        start = slot.resumeTime;
        end = start + hour;
    }
    uint8_t startTag[5], endTag[5];
    encodeTimeTag(start, startTag);
    encodeTimeTag(end, endTag);

    XCIEC8705102Transaction t(addressLink, measure, access);
    if (!startSession(line, t)) {
        slot.continuing = false;
        return 1;
    }
    // Integrated totals of the integration period (object 9); a meter that
    // refuses it is asked for the objects 1..8 one interval per answer.
    uint8_t objects[13];
    objects[0] = 12;
    objects[1] = 9;
    std::memcpy(objects + 2, startTag, 5);
    std::memcpy(objects + 7, endTag, 5);
    bool oneInterval = false;
    bool available = exchangeRequest(line, t, kKovuProfile, objects, 12) && lastCot == 7;
    bool none = lastCot == 18;
    if (!available && !none) {
        objects[1] = 1;
        objects[2] = 8;
        std::memcpy(objects + 3, startTag, 5);
        std::memcpy(objects + 8, endTag, 5);
        const bool answered = exchangeRequest(line, t, kKovuProfileObjects, objects, 13);
        none = lastCot == 18;
        available = answered && lastCot == 7;
        oneInterval = true;
        if (!available && !none) {
            // Asked again at the next download turn.
            endSession(line, t);
            slot.continuing = false;
            return 1;
        }
    }
    if (!available) {
        // The meter keeps no profile of that integration period.
        endSession(line, t);
        slot.continuing = false;
        if (end > hourStart)
            return 2;
        slot.resumeTime = end;
        return 1;
    }
    profileRecords.clear();
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    while (readNextAnswer(line, t)) {
        if (lastCot == 5)
            parseProfileAnswer(a, answerOf(t, a), oneInterval, profileRecords);
        else
            break; // 10 ends the transfer, anything else stops it
    }
    endSession(line, t);
    if (!storeProfileRecords(profileRecords, slot.resumeTime)) {
        // A file that does not take records: the next turn starts after the
        // last record stored.
        slot.continuing = !profileRecords.empty() && slot.resumeTime.isValid();
        return 1;
    }
    slot.continuing = true;
    if (end > hourStart)
        return 2;
    // A past window without records: the next one follows it.
    if (profileRecords.empty())
        slot.resumeTime = end;
    return 1;
}

// ------------------------------------------------------------ closings

int XCDriverDeviceKOVU::downloadClosings(XCDriverConnection* line) {
    KovuDownloadSlot& slot = downloadSlots[1];
    XCDateTime dayStart = nowUtc();
    dayStart.truncateToPeriod(slot.period);
    const bool resumed = slot.resumeTime.isValid() && slot.resumeTime.isValidCalendarTime() &&
                         slot.resumeTime.getYear() >= dayStart.getYear() - 2 &&
                         slot.resumeTime.getYear() <= dayStart.getYear() + 1;
    XCDateTime start;
    if (resumed) {
        start = slot.resumeTime;
    } else {
        XCDateTime month = kovuMonthStart(dayStart);
        bool found = false;
        for (int i = 0; i < 12 && !found; ++i, month = kovuMonthAdd(month, -1))
            found = lastClosingEnd(month, start);
        if (!found)
            start = kovuMonthAdd(dayStart, -12);
    }
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    const XCTimeSpan month30(30, 0, 0, 0, 0, 0);
    const XCTimeSpan fiveMinutes(0, 0, 5, 0, 0, 0);
    XCDateTime end = dayStart - start > month30 ? start + month30 : start + day;
    if (resumed)
        end += fiveMinutes;
    uint8_t startTag[5], endTag[5];
    encodeTimeTag(start, startTag);
    encodeTimeTag(end, endTag);

    XCIEC8705102Transaction t(addressLink, measure, access);
    if (!startSession(line, t))
        return 1;
    closingRecords.clear();
    bool error = false;
    uint8_t a[XCIEC8705102Transaction::FRAME_SIZE];
    for (int address = 134; address <= 136 && !error; ++address) {
        uint8_t objects[11];
        objects[0] = static_cast<uint8_t>(address);
        std::memcpy(objects + 1, startTag, 5);
        std::memcpy(objects + 6, endTag, 5);
        if (!exchangeRequest(line, t, kKovuClosings, objects, 11) || lastCot == 255) {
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
    const bool stored = storeClosingRecords(closingRecords);
    // A failed window is asked for again at the next turn, also when it
    // reaches the present.
    if (error || !stored)
        return 1;
    if (end > dayStart) {
        slot.resumeTime = dayStart - fiveMinutes;
        return 2;
    }
    slot.resumeTime = end - fiveMinutes;
    return 1;
}

// ------------------------------------------------------------ records

void XCDriverDeviceKOVU::prepareStoreRecord() {
    collectStoreValues(true);
    // The six totals go to the WATT file, written here only while the load
    // profile is not downloaded.
    wattSnapshot.clear();
    std::vector<StoreSnapshotEntry> kept;
    for (const StoreSnapshotEntry& entry : storeSnapshot) {
        if (entry.stdCode >= 890 && entry.stdCode <= 895) {
            if (!isIecEnabled())
                wattSnapshot.push_back(entry);
        } else {
            kept.push_back(entry);
        }
    }
    storeSnapshot.swap(kept);
}

void XCDriverDeviceKOVU::onRecordStored(const XCDateTime& time, const XCTimeSpan&,
                                        const std::vector<StoreSnapshotEntry>&) {
    if (!isIecEnabled() && !wattSnapshot.empty())
        writeWattRecord(time, wattSnapshot);
}

bool XCDriverDeviceKOVU::createStdFile(const XCWString& path) {
    StdFileLayout layout("DrvKOVU", "Alpha", true);
    layout.addHeaderDouble(0, 310, storePeriod.getTotalSeconds());
    layout.addHeaderDouble(1, 320, -1.0);
    layout.addHeaderDouble(1, 321, -3.0);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(1, 393, -3.0);
    for (uint32_t code = 0; code <= kKovuMD; ++code) {
        if (isKovuTotal(code))
            continue;
        XCVSVariable* v = findVariableByCode(code);
        if (v == nullptr || !v->isEnabled() || v->getStoreInfo() == nullptr ||
            v->getStoreInfo()->getStoreCode() < 0)
            continue;
        layout.addRecordVariable(stdTypeOfCodeBits(static_cast<uint16_t>(v->getStoreInfo()->getStoreType())),
                                 v->getStoreInfo()->getStoreCode());
    }
    return createParentDirectories(path) && writeStdFile(path, layout);
}

bool XCDriverDeviceKOVU::createWattFile(const XCWString& path) {
    int seconds = integrationPeriod.getTotalSeconds();
    if (seconds <= 0)
        seconds = storePeriod.getTotalSeconds();
    StdFileLayout layout("DrvKOVU", "Alpha", true);
    layout.addHeaderDouble(0, 310, seconds);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(0, 322, 3.0);
    auto addStored = [this, &layout](uint32_t code) {
        XCVSVariable* v = findVariableByCode(code);
        if (v == nullptr || !v->isEnabled() || v->getStoreInfo() == nullptr)
            return;
        const XCVSStoreInfo* info = v->getStoreInfo();
        layout.addRecordVariable(stdTypeOfCodeBits(static_cast<uint16_t>(info->getStoreType())),
                                 info->getStoreCode());
    };
    for (uint32_t code = kKovuFirstTotal; code <= kKovuLastTotal; code += 4)
        addStored(code);
    for (uint32_t code = kKovuFirstMarker; code <= kKovuLastMarker; ++code)
        addStored(code);
    return createParentDirectories(path) && writeStdFile(path, layout);
}

// ------------------------------------------------------------ history

bool XCDriverDeviceKOVU::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                      const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    if (storePeriod.getTotalSeconds() > 0)
        records.lowerFirstPeriod(storePeriod);
    std::vector<HistoryRecordSet::Requested> stdCodes, wattCodes, closingCodes;
    bool watt = false, closings = false;
    int listCell = -1;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        if (r.handleOwner != 0) {
            stdCodes.push_back(r);
        } else if (r.code >= kKovuFirstPower && r.code < kKovuFirstExcess) {
            // Filled by the WATT and closing readers when they run.
            wattCodes.push_back(r);
            closingCodes.push_back(r);
        } else if (isKovuWattCode(r.code)) {
            wattCodes.push_back(r);
            watt = true;
        } else if (r.code >= kKovuFirstClosing && r.code <= kKovuLastClosing) {
            closingCodes.push_back(r);
            closings = true;
        } else if (r.code == kKovuClosingList) {
            listCell = r.cell;
        } else {
            stdCodes.push_back(r);
        }
    }
    // The poll thread appends downloaded records under the same lock.
    CSyncLock files(&fileMutex);
    if (!files.lock(kLockWaitMs))
        return false;
    bool any = false;
    const XCDateTime last = to + storePeriod;
    for (XCDateTime month = kovuMonthStart(from); month.isValid() && month <= last;
         month = kovuMonthAdd(month, 1)) {
        if (!stdCodes.empty())
            any = readRecordFile(records, stdCodes, month, kStdKind, from, to) || any;
        if (watt)
            any = readRecordFile(records, wattCodes, month, kWattKind, from, to) || any;
        if (closings)
            any = readClosingFile(records, closingCodes, month, from, to) || any;
        if (listCell >= 0)
            any = readClosingList(records, listCell, month, from, to) || any;
    }
    return any;
}

bool XCDriverDeviceKOVU::previousMonthCounters(const XCDateTime& month, unsigned kind, const int* storeCodes,
                                               double* out, bool* present) {
    wchar_t path[kKovuPathSize];
    path[0] = 0;
    getDataFilePath(path, kKovuPathSize, kovuMonthAdd(month, -1), kind);
    XCStdFile file(true);
    if (path[0] == 0 || !file.open(XCWString(path), true) || file.recordCount() <= 0 ||
        !file.readRecord(file.recordCount() - 1))
        return false;
    for (uint32_t i = 0; i < kKovuCounters; ++i) {
        const int column = storeCodes[i] >= 0 ? file.findRecordVariable(storeCodes[i]) : -1;
        present[i] = column >= 0;
        if (present[i])
            out[i] = file.getRecordDouble(column);
    }
    return true;
}

bool XCDriverDeviceKOVU::readRecordFile(HistoryRecordSet& records,
                                        const std::vector<HistoryRecordSet::Requested>& requested,
                                        const XCDateTime& month, unsigned kind, const XCDateTime& from,
                                        const XCDateTime& to) {
    wchar_t path[kKovuPathSize];
    path[0] = 0;
    getDataFilePath(path, kKovuPathSize, month, kind);
    if (path[0] == 0)
        return false;
    XCStdFile file(true);
    if (!file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    const XCTimeSpan period = file.getPeriod().getTotalSeconds() > 0 ? file.getPeriod() : storePeriod;
    const int periodSeconds = period.getTotalSeconds();
    if (periodSeconds <= 0)
        return false;
    if (file.recordCount() <= 0 || to + period < file.firstRecordDate() ||
        file.lastRecordDate() < from + period)
        return true;
    // The file's column of each variable's store code, -1 when absent.
    auto storeCodeOf = [this](uint32_t code) {
        XCVSVariable* v = findVariableByCode(code);
        return v != nullptr && v->getStoreInfo() != nullptr ? v->getStoreInfo()->getStoreCode() : -1;
    };
    auto columnOf = [&file, &storeCodeOf](uint32_t code) {
        const int storeCode = storeCodeOf(code);
        return storeCode >= 0 ? file.findRecordVariable(storeCode) : -1;
    };
    int counterCodes[kKovuCounters];
    int counterColumns[kKovuCounters];
    for (uint32_t i = 0; i < kKovuCounters; ++i) {
        counterCodes[i] = storeCodeOf(kKovuFirstCounter + i);
        counterColumns[i] = counterCodes[i] >= 0 ? file.findRecordVariable(counterCodes[i]) : -1;
    }
    std::vector<int> columns;
    for (const HistoryRecordSet::Requested& r : requested)
        columns.push_back(columnOf(r.code));
    const int first = findFirstStdRecordAtOrAfter(file, from + period);
    if (first < 0)
        return true;

    // The counters before the first row: the record before it, or the last
    // record of the month before's file.
    double previous[kKovuCounters] = {};
    bool havePrevious[kKovuCounters] = {};
    if (first > 0 && file.readRecord(first - 1)) {
        for (uint32_t i = 0; i < kKovuCounters; ++i)
            if ((havePrevious[i] = counterColumns[i] >= 0))
                previous[i] = file.getRecordDouble(counterColumns[i]);
    } else if (first == 0) {
        previousMonthCounters(month, kind, counterCodes, previous, havePrevious);
    }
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
        double current[kKovuCounters] = {};
        bool haveIncrement[kKovuCounters] = {};
        double increment[kKovuCounters] = {};
        for (uint32_t i = 0; i < kKovuCounters; ++i) {
            if (counterColumns[i] < 0)
                continue;
            current[i] = file.getRecordDouble(counterColumns[i]);
            haveIncrement[i] = havePrevious[i] && kovuIncrement(previous[i], current[i], increment[i]);
        }
        // Demand in kW over the row's period, from the active energy total.
        const uint32_t ae = kKovuFirstTotal - kKovuFirstCounter;
        const bool haveDemand = haveIncrement[ae];
        const double demand = increment[ae] * 3600.0 / periodSeconds;
        if (row >= from) {
            HistoryRecordSet::Row* out = records.findOrInsertRecord(row);
            if (out == nullptr)
                break;
            for (size_t k = 0; k < requested.size(); ++k) {
                const uint32_t code = requested[k].code;
                const int cell = requested[k].cell;
                const int column = columns[k];
                if (code >= kKovuFirstCounter && code < kKovuFirstBegin) {
                    if (column >= 0 && haveIncrement[code - kKovuFirstCounter])
                        out->setDouble(cell, increment[code - kKovuFirstCounter]);
                } else if (column >= 0) {
                    out->setDouble(cell, file.getRecordDouble(column));
                } else if (code == 3 || code == 7 || code == 11 || code == 31) {
                    const int a = columnOf(code - 3), b = columnOf(code - 2), c = columnOf(code - 1);
                    if (a >= 0 && b >= 0 && c >= 0)
                        out->setDouble(cell, averageOfThreeRecordValues(file, a, b, c));
                } else if (code >= 15 && code <= 27 && (code - 15) % 4 == 0) {
                    const int a = columnOf(code - 3), b = columnOf(code - 2), c = columnOf(code - 1);
                    if (a >= 0 && b >= 0 && c >= 0)
                        out->setDouble(cell, sumOfThreeRecordValues(file, a, b, c));
                } else if (code == kKovuMD) {
                    if (haveDemand)
                        out->setDouble(cell, demand);
                } else if (code >= kKovuFirstExcess && code <= kKovuLastExcess) {
                    const double power = contracted[code - kKovuFirstExcess] / 1000.0;
                    if (haveDemand && demand > power)
                        out->setDouble(cell, (demand - power) * (demand - power));
                } else if (code >= kKovuFirstPower && code < kKovuFirstExcess) {
                    out->setDouble(cell, contracted[code - kKovuFirstPower]);
                } else if (code >= kKovuFirstBegin && code < kKovuFirstEnd) {
                    const uint32_t i = code - kKovuFirstBegin;
                    if (counterColumns[i] >= 0 && havePrevious[i])
                        out->setDouble(cell, previous[i]);
                } else if (code >= kKovuFirstEnd && code <= kKovuLastEnd) {
                    const uint32_t i = code - kKovuFirstEnd;
                    if (counterColumns[i] >= 0)
                        out->setDouble(cell, current[i]);
                }
            }
        }
        for (uint32_t i = 0; i < kKovuCounters; ++i)
            if (counterColumns[i] >= 0) {
                previous[i] = current[i];
                havePrevious[i] = true;
            }
    }
    return true;
}
