// The KOVU meter's data files: the load-profile and closing downloads of the
// IEC stage, the periodic STD and WATT records and the history read back
// from the STD, WATT and CLW files.
#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/energy_meters/XCDriverVarsDeviceKOVU.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/FileSystemCalls.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The request kind of the integrated totals of an object range (190),
// asked when the meter refuses those of a period.
const int kKovuProfileObjects = 29;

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

bool isKovuTotal(uint32_t code) {
    return code >= kKovuFirstTotal && code <= kKovuLastTotal && (code - kKovuFirstTotal) % 4 == 0;
}

// The codes the WATT files answer: the six totals with their begin and end
// readings, the demand and the excesses over the contracted powers.
bool isKovuWattCode(uint32_t code) {
    return isKovuTotal(code) || (code >= 60 && code <= kKovuLastEnd && code % 4 == 0) || code == kKovuMD ||
           (code >= kKovuFirstExcess && code <= kKovuLastExcess);
}

const XCDriverDeviceBillingMeter::CounterHistoryLayout& kovuLayout() {
    static const XCDriverDeviceBillingMeter::CounterHistoryLayout layout = [] {
        XCDriverDeviceBillingMeter::CounterHistoryLayout l;
        for (uint32_t i = 0; i < kKovuCounters; ++i)
            l.counters.push_back(kKovuFirstCounter + i);
        l.readings = kKovuCounters;
        l.firstBegin = kKovuFirstBegin;
        l.firstEnd = kKovuFirstEnd;
        l.demandCounter = kKovuFirstTotal - kKovuFirstCounter;
        // The phase averages and the sums of the phase powers.
        l.meansOfThreeBefore = {3, 7, 11, 31};
        l.sumsOfThreeBefore = {15, 19, 23, 27};
        return l;
    }();
    return layout;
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
    // A meter that refuses both requests is asked again at the next turn.
    KovuDownloadSlot& slot = downloadSlots[0];
    return downloadProfileWindow(line, ProfileRequest{12, kKovuProfileObjects, 1}, slot.period,
                                 slot.resumeTime, slot.continuing);
}

// ------------------------------------------------------------ closings

int XCDriverDeviceKOVU::downloadClosings(XCDriverConnection* line) {
    KovuDownloadSlot& slot = downloadSlots[1];
    return downloadClosingWindow(line, slot.period, slot.resumeTime);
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
    layout.addHeaderDouble(0, 310, storePeriod().getTotalSeconds());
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
        seconds = storePeriod().getTotalSeconds();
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
    const XCTimeSpan period = storePeriod();
    if (period.getTotalSeconds() > 0)
        records.lowerFirstPeriod(period);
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
    const XCDateTime last = to + storePeriod();
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        if (!stdCodes.empty())
            any = readCounterRecordFile(records, stdCodes, month, kStdKind, from, to, kovuLayout()) || any;
        if (watt)
            any = readCounterRecordFile(records, wattCodes, month, kWattKind, from, to, kovuLayout()) || any;
        if (closings)
            any = readClosingFile(records, closingCodes, month, from, to) || any;
        if (listCell >= 0)
            any = readClosingList(records, listCell, month, from, to) || any;
    }
    return any;
}
