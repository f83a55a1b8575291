// The ZADIX history and event queries: the monthly STD files read back by
// the analyser kit's history table (stored, derived, energies, spectra),
// the long-term flicker computed from the short-term flicker records, the
// quality events of the monthly evq files and the texts of the eva files.

#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"

#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "datafiles/XCStdFile.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "drivers/framework/StdRecordSearch.h"
#include "foundation/sys/CSyncLock.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplex.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZADIX Z;

const size_t kZadixPathSize = 1024;
const unsigned kZadixStdKind = 0;
const unsigned kZadixEvqKind = 1;
const unsigned kZadixEvaKind = 9;

const uint32_t kZadixCodePLT1 = Z::kCodePST1 + 3;
const uint32_t kZadixCodePLT3 = Z::kCodePST1 + 5;
const uint32_t kZadixCodeVAI1 = 12;
const uint32_t kZadixCodeNAPI1 = 40;
const uint32_t kZadixCodeDEVQ1 = Z::kCodeHEVQ1 + 3;
const uint32_t kZadixLastCounter = Z::kCodeC1 + 23;

// The record and header items of the analyser's own files.
const int kZadixFlickerFlags = 366;
const int kZadixEventWord = 342;
const int kZadixEventSamples = 343;
const int kZadixEventLength = 344;
const int kZadixLevels[4] = {345, 346, 347, 348};      // value, value of a short event, mean, before
const int kZadixOlderLevels[4] = {382, 383, 384, 385}; // the same in the older layout
const int kZadixNominals[3] = {363, 364, 365};
const int kZadixOlderNominals[3] = {386, 387, 388};

// The flicker window: two hours of short-term values.
const int kZadixFlickerWindowSeconds = 7200;

AnalyserHistoryTable zadixHistoryTable() {
    AnalyserHistoryTable table{Z::kMaximaOffset, {}, {}, {}, 999999999.0};
    // The averages of the three phases (phase and line voltages, currents)
    // and the three-phase totals of the powers, in each of the three blocks.
    for (uint32_t n : {3u, 7u, 11u})
        table.derived.push_back({n, AnalyserThreePhaseAverage, {n - 3, n - 2, n - 1}});
    for (uint32_t n : {15u, 19u, 23u, 27u, 39u, 43u, 47u, 51u})
        table.derived.push_back({n, AnalyserThreePhaseSum, {n - 3, n - 2, n - 1}});
    for (uint32_t c = Z::kCodeAE; c < Z::kCodeFirstEnergyB; ++c)
        table.counters.push_back({c, c + Z::kEnergyBeginOffset, c + Z::kEnergyEndOffset});
    for (uint32_t c = Z::kCodeC1; c <= kZadixLastCounter; ++c)
        table.counters.push_back({c, c + 24, c + 48});
    // ARMA1-ARMAN from the current orders, ARMV1-ARMVN from the voltage
    // orders; four codes (L1, L2, L3, N) per order.
    table.harmonics.push_back({655, Z::kCodeARM1A1, 50, 1, 4, 1, 4});
    table.harmonics.push_back({659, Z::kCodeARM1V1, 50, 1, 4, 1, 4});
    return table;
}

// A header value of the file; false when the file has no such item.
bool zadixHeaderValue(const XCStdFile& file, int id, double& out) {
    const int i = file.findHeaderVariable(id);
    if (i < 0)
        return false;
    XCValue value;
    file.getHeaderValue(i, value);
    out = value.getDouble();
    return true;
}

// The record variable of the first code the file holds; -1 when neither.
int zadixFirstRecordVariable(const XCStdFile& file, int first, int second) {
    const int i = file.findRecordVariable(first);
    return i >= 0 ? i : file.findRecordVariable(second);
}

// One short-term flicker sample of a phase's window.
struct ZadixFlickerSample {
    XCDateTime date;
    double pst;
    int flags;
};

// Hands the path of each month's file of the kind, from the month of
// `from` while the month starts no later than `last`, to `visit`.
void zadixVisitMonths(const XCDriver& driver, const XCDateTime& from, const XCDateTime& last, unsigned kind,
                      const std::function<void(const XCWString&)>& visit) {
    if (!from.isValid() || !last.isValid())
        return;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        wchar_t path[kZadixPathSize];
        path[0] = 0;
        driver.getDataFilePath(path, kZadixPathSize, month, kind);
        if (path[0])
            visit(XCWString(path));
    }
}

} // namespace

const AnalyserHistoryTable* XCDriverDeviceZADIX::historyTable() const {
    static const AnalyserHistoryTable table = zadixHistoryTable();
    return &table;
}

void XCDriverDeviceZADIX::storedValueInFile(const XCStdFile& file, uint32_t code, int& index, double& factor,
                                            int& zeroWhenPositive) const {
    if (code <= 2 || (code >= 4 && code <= 6)) {
        // The voltages the file also keeps on the general group's scale:
        // those win, times the file's ratio.
        const int other =
            file.findRecordVariable(code <= 2 ? 56 + static_cast<int>(code) : 1002 + static_cast<int>(code));
        if (other < 0)
            return;
        double primary = 1.0, divisor = 1.0, value = 0.0;
        if (zadixHeaderValue(file, 316, value) && value != 0.0)
            primary = value;
        if (zadixHeaderValue(file, 377, value))
            divisor = value / 10.0;
        else if (zadixHeaderValue(file, 317, value))
            divisor = value;
        if (divisor == 0.0)
            divisor = 1.0;
        index = other;
        factor = primary / divisor;
    } else if (code == kZadixCodeVAI1) {
        // L1 generating: its apparent power is on the negative side.
        XCVSVariable* napi1 = findVariableByCode(kZadixCodeNAPI1);
        const XCVSStoreInfo* store = napi1 ? napi1->getStoreInfo() : nullptr;
        if (store && store->getStoreCode() >= 0)
            zeroWhenPositive = file.findRecordVariable(store->getStoreCode() & 0xFFFF);
    }
}

void XCDriverDeviceZADIX::counterRolloverLimits(uint32_t counter, std::vector<AnalyserCounterLimit>& limits) {
    if (counter < Z::kCodeC1 || counter > kZadixLastCounter)
        return;
    // A card counter rolls over at 99,999,999 counts in its scaled unit.
    double factor = 1.0;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kLockWaitMs))
            factor = cardFactorA[counter - Z::kCodeC1];
    }
    const double maximum = 99999999.0 * factor;
    limits.assign(1, AnalyserCounterLimit{maximum, 0.98 * maximum, 1.0});
}

bool XCDriverDeviceZADIX::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    std::vector<HistoryRecordSet::Requested> flicker, events, others;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        if (r.handleOwner != 0 || !findVariableByCode(r.code))
            continue;
        if (r.code >= kZadixCodePLT1 && r.code <= kZadixCodePLT3)
            flicker.push_back(r);
        else if (r.code >= Z::kCodeHEVQ1 && r.code <= Z::kCodeDEVQ3)
            events.push_back(r);
        else
            others.push_back(r);
    }
    if (storePeriod.getTotalSeconds() > 0)
        records.lowerFirstPeriod(storePeriod);
    bool any = false;
    if (!flicker.empty())
        any = readPltHistory(records, flicker, from, to) || any;
    // The STD files: stored and derived values, spectra and energies.
    if (!others.empty())
        any = XCDriverDevice::queryHistory(records, from, to) || any;
    if (!events.empty() && to.isValid())
        zadixVisitMonths(*this, from, to + storePeriod, kZadixEvqKind, [&](const XCWString& path) {
            XCStdFile file(true);
            if (file.open(path, true))
                any = readQualityEventHistory(records, events, file, from, to) || any;
        });
    return any;
}

bool XCDriverDeviceZADIX::readPltHistory(HistoryRecordSet& records,
                                         const std::vector<HistoryRecordSet::Requested>& items,
                                         const XCDateTime& from, const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    const int storeSeconds = storePeriod.getTotalSeconds();
    // The samples a full window holds; a store period of 0 gives none.
    const int expected = storeSeconds > 0 ? kZadixFlickerWindowSeconds / storeSeconds : 0;
    const XCTimeSpan window(0, 0, 0, kZadixFlickerWindowSeconds, 0, 0);
    // The samples of the two hours before `from` fill the window too, so the
    // first rows are computed over a full window when the files hold one.
    const XCDateTime searchFrom = from - window + XCTimeSpan(0, 0, 0, 1, 0, 0);
    std::vector<std::deque<ZadixFlickerSample>> windows(items.size());
    bool any = false;
    bool ended = false;
    zadixVisitMonths(*this, searchFrom, to, kZadixStdKind, [&](const XCWString& path) {
        XCStdFile file(true);
        if (ended || !file.open(path, true))
            return;
        const int dateIndex = file.findRecordVariable(kDateVariable);
        if (dateIndex < 0)
            return;
        XCTimeSpan period = storePeriod;
        if (file.findHeaderVariable(310) >= 0 && file.getPeriod().getTotalSeconds() > 0)
            period = file.getPeriod();
        const XCDateTime firstDate = file.firstRecordDate();
        const XCDateTime lastDate = file.lastRecordDate();
        if (firstDate.isValid() && lastDate.isValid() &&
            (to + period < firstDate || lastDate < from + period))
            return;
        any = true;
        // The short-term flicker of each item's phase in this file.
        std::vector<int> pstIndex(items.size(), -1);
        for (size_t k = 0; k < items.size(); ++k) {
            XCVSVariable* pst = findVariableByCode(items[k].code - 3);
            const XCVSStoreInfo* store = pst ? pst->getStoreInfo() : nullptr;
            if (store && store->getStoreCode() >= 0)
                pstIndex[k] = file.findRecordVariable(store->getStoreCode() & 0xFFFF);
        }
        const int flagsIndex = file.findRecordVariable(kZadixFlickerFlags);
        const int first = findFirstStdRecordAtOrAfter(file, searchFrom);
        for (int i = first < 0 ? file.recordCount() : first, n = file.recordCount(); i < n; ++i) {
            if (!file.readRecord(i))
                continue;
            const XCDateTime d = historyRowTime(file, dateIndex, period);
            if (!d.isValid())
                continue;
            if (!(d < to)) {
                ended = true;
                return;
            }
            const int flags =
                flagsIndex >= 0 ? static_cast<int>(file.getRecordDouble(flagsIndex)) & 0xFFFF : 0;
            for (size_t k = 0; k < items.size(); ++k) {
                if (pstIndex[k] < 0)
                    continue;
                std::deque<ZadixFlickerSample>& samples = windows[k];
                samples.push_back({d, file.getRecordDouble(pstIndex[k]), flags});
                while (!samples.empty() && !(d - samples.front().date < window))
                    samples.pop_front();
                if (d < from)
                    continue;
                double cubes = 0.0;
                int ored = 0;
                bool gap = false;
                for (size_t s = 0; s < samples.size(); ++s) {
                    cubes += samples[s].pst * samples[s].pst * samples[s].pst;
                    ored |= samples[s].flags;
                    if (s > 0 &&
                        (samples[s].date - samples[s - 1].date).getTotalSeconds() != period.getTotalSeconds())
                        gap = true;
                }
                const int count = static_cast<int>(samples.size());
                int word = count < expected ? 1 : count > expected ? 2 : 0;
                if (gap)
                    word |= 4;
                if (ored & 1)
                    word |= 64;
                if (ored & 2)
                    word |= 8;
                if (ored & 4)
                    word |= 16;
                if (ored & 8)
                    word |= 32;
                XCValueComplex plt;
                plt.number = std::cbrt(cubes / count);
                plt.flags = word;
                XCValue value;
                value.setComplex(plt);
                if (HistoryRecordSet::Row* row = records.findOrInsertRecord(d))
                    row->setValue(items[k].cell, value);
            }
        }
    });
    return any;
}

bool XCDriverDeviceZADIX::readQualityEventHistory(HistoryRecordSet& records,
                                                  const std::vector<HistoryRecordSet::Requested>& items,
                                                  XCStdFile& file, const XCDateTime& from,
                                                  const XCDateTime& to) {
    if (!file.isOpen())
        return false;
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    if (firstDate.isValid() && lastDate.isValid() && (to < firstDate || lastDate < from))
        return true;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    const int wordIndex = file.findRecordVariable(kZadixEventWord);
    if (dateIndex < 0 || wordIndex < 0)
        return false;
    // The newer layout keeps the squares of the levels: its values are
    // square-rooted.
    bool squared = false;
    int levels[4];
    for (int k = 0; k < 4; ++k) {
        levels[k] = zadixFirstRecordVariable(file, kZadixLevels[k], kZadixOlderLevels[k]);
        squared = squared || file.findRecordVariable(kZadixLevels[k]) >= 0;
    }
    double nominals[3];
    for (int p = 0; p < 3; ++p) {
        squared = squared || file.findHeaderVariable(kZadixNominals[p]) >= 0;
        double value = 0.0;
        if (!zadixHeaderValue(file, kZadixNominals[p], value))
            zadixHeaderValue(file, kZadixOlderNominals[p], value);
        nominals[p] = value != 0.0 ? value : 1.0;
    }
    const int samplesIndex = file.findRecordVariable(kZadixEventSamples);
    const int lengthIndex = file.findRecordVariable(kZadixEventLength);
    const int first = findFirstStdRecordAtOrAfter(file, from);
    for (int i = first < 0 ? file.recordCount() : first, n = file.recordCount(); i < n; ++i) {
        XCDateTime date;
        if (!file.readRecord(i) || !file.getRecordDate(date) || !date.isValid() || date < from)
            continue;
        if (!(date < to))
            break;
        const int word = static_cast<int>(file.getRecordDouble(wordIndex));
        const int phase = (word >> 12) & 0xF;
        const int eventType = word & 0xF;
        auto level = [&](int k) {
            if (levels[k] < 0 || phase > 2)
                return 0.0;
            double v = file.getRecordDouble(levels[k]) / nominals[phase];
            if (v < 0.0)
                return 0.0;
            if (squared)
                v = std::sqrt(v);
            return v * 100.0;
        };
        double duration = 0.0;
        if (samplesIndex >= 0 && lengthIndex >= 0) {
            const double samples = file.getRecordDouble(samplesIndex);
            if (samples != 0.0)
                duration = file.getRecordDouble(lengthIndex) / (samples / 5.0) * 1000.0;
        }
        for (const HistoryRecordSet::Requested& item : items) {
            const int wanted = static_cast<int>(
                item.code - (item.code >= kZadixCodeDEVQ1 ? kZadixCodeDEVQ1 : Z::kCodeHEVQ1));
            if (phase != wanted)
                continue;
            XCValueComplexEVQ event;
            event.phase = wanted + 1;
            event.endForced = (word >> 11) & 1;
            event.eventType = eventType;
            event.value = level(eventType > 1 ? 0 : 1);
            event.averageValue = level(2);
            event.previousValue = level(3);
            event.duration = duration;
            XCValue value;
            value.setComplex(event);
            if (HistoryRecordSet::Row* row = records.findOrInsertRecord(date))
                row->setValue(item.cell, value);
        }
    }
    return true;
}

bool XCDriverDeviceZADIX::queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                            const XCDateTime& to) {
    bool any = false;
    zadixVisitMonths(*this, from, to, kZadixEvaKind, [&](const XCWString& path) {
        if (readEventFile(records, from, to, path.data(), 0))
            any = true;
    });
    return any;
}
