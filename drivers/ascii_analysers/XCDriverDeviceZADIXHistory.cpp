// The ZADIX history and event queries: the monthly STD files read back by
// the analyser kit's history table (stored, derived, energies, spectra),
// the long-term flicker computed from the short-term flicker records, the
// quality events of the monthly evq files and the texts of the eva files.

#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"

#include <cmath>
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
const unsigned kZadixEvqKind = 1;
const unsigned kZadixEvaKind = 9;

const uint32_t kZadixCodePLT1 = Z::kCodePST1 + 3;
const uint32_t kZadixCodePLT3 = Z::kCodePST1 + 5;
const uint32_t kZadixCodeVAI1 = 12;
const uint32_t kZadixCodeNAPI1 = 40;
const uint32_t kZadixCodeDEVQ1 = Z::kCodeHEVQ1 + 3;
const uint32_t kZadixLastCounter = Z::kCodeC1 + 23;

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
    limits.assign(1, AnalyserCounterLimit{maximum, 1.0});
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
    const XCTimeSpan period = storePeriod();
    if (period.getTotalSeconds() > 0)
        records.lowerFirstPeriod(period);
    bool any = false;
    if (!flicker.empty())
        any = readPltHistory(records, flicker, from, to) || any;
    // The STD files: stored and derived values, spectra and energies.
    if (!others.empty())
        any = XCDriverDevice::queryHistory(records, from, to) || any;
    if (!events.empty() && to.isValid())
        zadixVisitMonths(*this, from, to + period, kZadixEvqKind, [&](const XCWString& path) {
            XCStdFile file(true);
            if (file.open(path, true))
                any = readQualityEventHistory(records, events, file, from, to) || any;
        });
    return any;
}

bool XCDriverDeviceZADIX::readPltHistory(HistoryRecordSet& records,
                                         const std::vector<HistoryRecordSet::Requested>& items,
                                         const XCDateTime& from, const XCDateTime& to) {
    return readLongTermFlickerRows(records, items, from, to, false);
}

bool XCDriverDeviceZADIX::readQualityEventHistory(HistoryRecordSet& records,
                                                  const std::vector<HistoryRecordSet::Requested>& items,
                                                  XCStdFile& file, const XCDateTime& from,
                                                  const XCDateTime& to) {
    std::vector<QualityEventColumn> columns;
    for (const HistoryRecordSet::Requested& item : items)
        columns.push_back(
            {item.cell,
             static_cast<int>(item.code - (item.code >= kZadixCodeDEVQ1 ? kZadixCodeDEVQ1 : Z::kCodeHEVQ1)),
             false});
    return readQualityEventRows(records, columns, file, from, to);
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
