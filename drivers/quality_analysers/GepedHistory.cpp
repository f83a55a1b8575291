// The history readers both GEPED drivers share: the walk over a month
// file's records, the waveform scales and the harmonic spectra.
#include "drivers/quality_analysers/GepedHistory.h"

#include <cmath>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverDevice.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The header's value, 1 when absent or 0.
double gepedHeaderOrOne(const XCStdFile& file, int id) {
    double v = 0;
    return gepedHeaderValue(file, id, v) && v != 0 ? v : 1.0;
}

} // namespace

bool gepedHeaderValue(const XCStdFile& file, int id, double& out) {
    const int i = file.findHeaderVariable(id);
    if (i < 0)
        return false;
    XCValue value;
    file.getHeaderValue(i, value);
    out = value.getDouble();
    return true;
}

GepedWaveScales::GepedWaveScales(const XCStdFile& file) {
    double v = 0;
    if (gepedHeaderValue(file, 302, v))
        frequency = (v == 0 ? 500 : v) * 0.1;
    voltageScale = std::pow(10.0, gepedHeaderValue(file, 467, v) ? v : 0.0) *
                   std::pow(10.0, gepedHeaderValue(file, 320, v) ? v : 0.0);
    if (file.findHeaderVariable(316) >= 0) {
        double d = 1.0;
        if (gepedHeaderValue(file, 377, v))
            d = v / 10;
        else if (gepedHeaderValue(file, 317, v))
            d = v;
        voltageScale *= gepedHeaderOrOne(file, 316) / (d == 0 ? 1.0 : d);
    }
    currentScale = std::pow(10.0, gepedHeaderValue(file, 468, v) ? v : 0.0) *
                   std::pow(10.0, gepedHeaderValue(file, 321, v) ? v : 0.0);
    if (file.findHeaderVariable(318) >= 0)
        currentScale *= gepedHeaderOrOne(file, 318) / gepedHeaderOrOne(file, 319);
    for (int p = 0; p < 3; ++p) {
        if (gepedHeaderValue(file, 367 + p, v) || gepedHeaderValue(file, 370 + p, v))
            factors[p] = v * voltageScale;
        if (gepedHeaderValue(file, 373 + p, v))
            factors[3 + p] = v * currentScale;
    }
    if (gepedHeaderValue(file, 376, v))
        factors[4] = v * currentScale;
}

XCTimeSpan gepedRecordPeriod(const XCStdFile& file, const XCTimeSpan& storePeriod) {
    if (file.findHeaderVariable(310) >= 0 && file.getPeriod().getTotalSeconds() > 0)
        return file.getPeriod();
    return storePeriod;
}

int gepedReadRows(HistoryRecordSet& records, bool requested, XCStdFile& file, const XCDateTime& from,
                  const XCDateTime& to, const XCTimeSpan& q, const GepedRowOf& rowOf,
                  const GepedFillRow& fill) {
    if (!requested)
        return 1;
    if (!file.isOpen())
        return 0;
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    if (firstDate.isValid() && lastDate.isValid() && (to + q < firstDate || lastDate < from + q))
        return 1;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return 0;
    const int first = findFirstStdRecordAtOrAfter(file, from + q);
    if (first < 0)
        return 1;
    for (int i = first, n = file.recordCount(); i < n; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime row = rowOf(file, dateIndex);
        if (!row.isValid() || row < from)
            continue;
        if (!(row < to))
            break;
        if (HistoryRecordSet::Row* target = records.findOrInsertRecord(row))
            fill(*target, file);
    }
    return 1;
}

int gepedReadHarmonics(XCDriverDevice& driver, HistoryRecordSet& records,
                       const std::vector<GepedHarmonicItem>& items, XCStdFile& file, const XCDateTime& from,
                       const XCDateTime& to, const XCTimeSpan& q, const GepedRowOf& rowOf) {
    // The record index of each item's orders 2 to 50 (-1 not in the file).
    std::vector<std::vector<int>> orders(items.size());
    if (file.isOpen())
        for (size_t k = 0; k < items.size(); ++k)
            for (int j = 2; j <= 50; ++j) {
                const int step = j - items[k].firstOrder;
                XCVSVariable* v =
                    step < 0
                        ? nullptr
                        : driver.findVariableByCode(items[k].firstCode + 3 * static_cast<uint32_t>(step));
                const XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
                orders[k].push_back(store && store->getStoreCode() >= 0
                                        ? file.findRecordVariable(store->getStoreCode())
                                        : -1);
            }
    return gepedReadRows(records, !items.empty(), file, from, to, q, rowOf,
                         [&](HistoryRecordSet::Row& row, XCStdFile& f) {
                             for (size_t k = 0; k < items.size(); ++k) {
                                 XCValueComplexARM arm;
                                 for (int j = 2; j <= 50; ++j)
                                     if (orders[k][j - 2] >= 0)
                                         arm.addHarmonic(f.getRecordDouble(orders[k][j - 2]), j);
                                 if (arm.values.empty())
                                     continue;
                                 XCValue value;
                                 value.setComplex(arm);
                                 row.setValue(items[k].cell, value);
                             }
                         });
}

XCDateTime gepedPlusMilliseconds(const XCDateTime& date, double ms) {
    const int64_t us = static_cast<int64_t>(std::llround(ms * 1000.0));
    int64_t seconds = us / 1000000;
    int64_t rest = us % 1000000;
    if (rest < 0) {
        rest += 1000000;
        --seconds;
    }
    return date + XCTimeSpan(0, 0, 0, static_cast<int32_t>(seconds), 0, static_cast<int32_t>(rest));
}
