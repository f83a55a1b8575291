// The history readers both GEPED drivers share: the walk over a month
// file's records, the waveform scales and the harmonic spectra.
#include "drivers/quality_analysers/GepedHistory.h"

#include <cmath>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCDriverDevice.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Counted in wchar_t elements, not bytes: it both sizes the path array and is passed on as its
// length.
const size_t kGepedMonthPathSize = 1024;

// The header's value, 1 when absent or 0.
double gepedHeaderOrOne(const XCStdFile& file, int id) {
    // Callers multiply and divide by the result, so a stored 0 counts as absent and becomes the
    // neutral 1.
    double v = 0;
    return gepedHeaderValue(file, id, v) && v != 0 ? v : 1.0;
}

// The rule of a plain column (see readRecordValues).
enum GepedPlainRule {
    // The default of a Column: the variable's own record value is copied unchanged. The other
    // rules are assigned by variable name, some only when the file has no column for the variable.
    GepedAsStored,
    GepedPhaseVoltage,
    GepedLineVoltage,
    GepedNominalShare,
    GepedVai,
    GepedNvai,
    GepedUnbalanceV,
    GepedUnbalanceA
};

} // namespace

// When the header lacks the variable, out keeps its old value. Callers rely on this to preset a
// default, but a scratch variable reused across calls means something only after a true result.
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
    // The header holds tenths, and 0 counts as 500: both 0 and 500 give 50.0. Without the header
    // the member keeps its initial value.
    if (gepedHeaderValue(file, 302, v))
        frequency = (v == 0 ? 500 : v) * 0.1;
    // Two powers of ten multiply, so their exponents add up; an absent one counts as 0, a factor
    // of 1. With 467 holding -2 and 320 holding 1 the scale is 0.1.
    voltageScale = std::pow(10.0, gepedHeaderValue(file, 467, v) ? v : 0.0) *
                   std::pow(10.0, gepedHeaderValue(file, 320, v) ? v : 0.0);
    // The ratio applies only when 316 is present; a divisor alone changes nothing. 377, in tenths,
    // is preferred to 317, and a divisor of 0 counts as 1.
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
    // The factors are multiplied by the complete scales, so this must stay after both scales have
    // received their ratios.
    for (int p = 0; p < 3; ++p) {
        // Presence decides, not the value: 370 + p is read only when 367 + p is missing, and a 0
        // in the latter is kept.
        if (gepedHeaderValue(file, 367 + p, v) || gepedHeaderValue(file, 370 + p, v))
            factors[p] = v * voltageScale;
        if (gepedHeaderValue(file, 373 + p, v))
            factors[3 + p] = v * currentScale;
    }
    if (gepedHeaderValue(file, 376, v))
        factors[4] = v * currentScale;
}

// The file's own period counts only if header variable 310 exists and the period is positive;
// otherwise the caller's store period stands in. Zero or negative periods from the file thus never
// reach the row arithmetic.
XCTimeSpan gepedRecordPeriod(const XCStdFile& file, const XCTimeSpan& storePeriod) {
    if (file.findHeaderVariable(310) >= 0 && file.getPeriod().getTotalSeconds() > 0)
        return file.getPeriod();
    return storePeriod;
}

// Returns 0 only when the file cannot be used (not open, or no date column) and 1 otherwise, even
// if no row was added. Rows are kept for from <= row < to. As q offsets the record dates searched
// for, it must match the shift that rowOf applies.
int gepedReadRows(HistoryRecordSet& records, bool requested, XCStdFile& file, const XCDateTime& from,
                  const XCDateTime& to, const XCTimeSpan& q, const GepedRowOf& rowOf,
                  const GepedFillRow& fill) {
    if (!requested)
        return 1;
    if (!file.isOpen())
        return 0;
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    // Skips files wholly outside the window, shifted by q. With q of 10 minutes and a window of
    // 10:00 to 11:00, a file starting at 11:20 is skipped, one starting at 11:10 is still
    // searched. If either date is invalid the search below decides.
    if (firstDate.isValid() && lastDate.isValid() && (to + q < firstDate || lastDate < from + q))
        return 1;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return 0;
    const int first = findFirstStdRecordAtOrAfter(file, from + q);
    if (first < 0)
        return 1;
    // An unreadable record, or one whose row is invalid or too early, is passed over without
    // ending the walk.
    for (int i = first, n = file.recordCount(); i < n; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime row = rowOf(file, dateIndex);
        if (!row.isValid() || row < from)
            continue;
        // Stopping at the first row at or past the end relies on the records being in ascending
        // time order; a later record with an earlier date would not be seen.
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
    // The columns are looked up once, before the walk. If the file is closed the inner lists stay
    // empty, which is harmless because gepedReadRows then returns before it calls the fill
    // function that indexes them.
    if (file.isOpen())
        for (size_t k = 0; k < items.size(); ++k)
            for (int j = 2; j <= 50; ++j) {
                // Codes of successive orders lie 3 apart, counted from firstOrder. With firstOrder
                // 2, order 5 is firstCode + 9. Orders below firstOrder have no code and must not
                // reach the unsigned cast.
                const int step = j - items[k].firstOrder;
                XCVSVariable* v =
                    step < 0
                        ? nullptr
                        : driver.findVariableByCode(items[k].firstCode + 3 * static_cast<uint32_t>(step));
                const XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
                // Every order pushes one entry, found or not, so that order j is always at index j
                // - 2.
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
                                 // With none of the orders in the file the cell is left unset
                                 // rather than given an empty spectrum.
                                 if (arm.values.empty())
                                     continue;
                                 XCValue value;
                                 value.setComplex(arm);
                                 row.setValue(items[k].cell, value);
                             }
                         });
}

// Rounds to whole microseconds, then splits them into seconds and a remainder of 0 to 999999. The
// seconds must fit 32 bits.
XCDateTime gepedPlusMilliseconds(const XCDateTime& date, double ms) {
    const int64_t us = static_cast<int64_t>(std::llround(ms * 1000.0));
    int64_t seconds = us / 1000000;
    int64_t rest = us % 1000000;
    // C++ division truncates toward zero, so a negative input leaves a negative remainder. For
    // -0.5 ms, us is -500: 0 seconds and -500 become -1 second and 999500 microseconds.
    if (rest < 0) {
        rest += 1000000;
        --seconds;
    }
    return date + XCTimeSpan(0, 0, 0, static_cast<int32_t>(seconds), 0, static_cast<int32_t>(rest));
}

// Resolves header factors, record indexes and one rule per requested column once for the file,
// then lets gepedReadRows compute the cells of each record. No items gives 1; a closed file or one
// without dates gives 0.
int gepedReadRecordValues(XCDriverDevice& driver, HistoryRecordSet& records,
                          const std::vector<HistoryRecordSet::Requested>& items, XCStdFile& file,
                          const XCDateTime& from, const XCDateTime& to) {
    if (items.empty())
        return 1;
    if (!file.isOpen() || file.findRecordVariable(kDateVariable) < 0)
        return 0;
    XCTimeSpan storePeriod;
    driver.getStorePeriod(storePeriod);
    // The same q goes to gepedReadRows and to gepedPeriodRow below, so the search start and the
    // row times shift together.
    const XCTimeSpan q = gepedRecordPeriod(file, storePeriod);
    // The record index of a driver variable of the table by name; for the
    // voltages a value of a structured type does not count.
    auto mapped = [&](const wchar_t* name, bool voltage) {
        XCVSVariable* v = driver.getVariables()->findVariableByName(name);
        const XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        const int i =
            store && store->getStoreCode() >= 0 ? file.findRecordVariable(store->getStoreCode()) : -1;
        // Only the top four bits of the 16-bit code are compared: 0x8012 passes, 0x9012 is
        // rejected.
        if (i >= 0 && voltage && (file.recordVariableCode(i) & 0xF000) > 0x8000)
            return -1;
        return i;
    };
    // A variable missing from the table counts as disabled.
    auto enabled = [&](const wchar_t* name) {
        XCVSVariable* v = driver.getVariables()->findVariableByName(name);
        return v != nullptr && v->isEnabled();
    };
    // k: the voltage ratio; N: the nominal voltage (0: none).
    double k = 1.0, d = 1.0, v = 0.0;
    // With 316 at 20000 and 377 at 1000 the divisor is 100 and k is 200. Here, unlike in
    // GepedWaveScales, the divisor also applies when 316 is missing. Neither part can be 0, so k
    // never is.
    if (gepedHeaderValue(file, 316, v) && v != 0)
        k = v;
    if (gepedHeaderValue(file, 377, v))
        d = v / 10;
    else if (gepedHeaderValue(file, 317, v))
        d = v;
    k /= d == 0 ? 1.0 : d;
    double nominal = 0.0, power = -2.0;
    if (gepedHeaderValue(file, 301, v)) {
        // The preset exponent of -2 survives when 320 is absent: 301 holding 23000 then gives a
        // nominal of 230.
        gepedHeaderValue(file, 320, power);
        nominal = v * std::pow(10.0, power);
    }
    static const wchar_t* const phases[3] = {L"VI1", L"VI2", L"VI3"};
    static const wchar_t* const lines[3] = {L"VI12", L"VI23", L"VI31"};
    int phaseIndex[3], lineIndex[3], phaseOwn[3], lineOwn[3];
    // Each voltage has two possible sources, the general record variable and the driver variable's
    // own column. Both are kept, since the general one supplies the value while the own one also
    // steers the choice for VPNOMI.
    for (int p = 0; p < 3; ++p) {
        phaseIndex[p] = file.findRecordVariable(56 + p);
        lineIndex[p] = file.findRecordVariable(1006 + p);
        phaseOwn[p] = mapped(phases[p], true);
        lineOwn[p] = mapped(lines[p], true);
    }
    const int napi1 = mapped(L"NAPI1", false), vai = mapped(L"VAI", false);
    const int r800 = file.findRecordVariable(800), r902 = file.findRecordVariable(902);
    const int r801 = file.findRecordVariable(801), r802 = file.findRecordVariable(802);
    const int r903 = file.findRecordVariable(903), r904 = file.findRecordVariable(904);

    struct Column {
        int cell;
        GepedPlainRule rule = GepedAsStored;
        int own = -1;
        int phase = 0;             // VI, VI12 and VPNOMI: 0 to 2
        int part = -1, whole = -1; // unbalance: record variables
    };
    std::vector<Column> columns;
    for (const HistoryRecordSet::Requested& r : items) {
        Column c;
        c.cell = r.cell;
        // A code the driver does not know leaves the name empty and own at -1, so the column stays
        // GepedAsStored and its cell is never set.
        XCVSVariable* variable = driver.findVariableByCode(r.code);
        const XCWString name = variable ? variable->getName() : XCWString();
        const XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        c.own = store && store->getStoreCode() >= 0 ? file.findRecordVariable(store->getStoreCode()) : -1;
        // VI and VI12 names take their voltage rule even when stored, while a VPNOMI column in the
        // file is preferred to computing the share.
        for (int p = 0; p < 3; ++p) {
            if (name == XCWString(phases[p])) {
                c.rule = GepedPhaseVoltage, c.phase = p, c.own = phaseOwn[p];
            } else if (name == XCWString(lines[p])) {
                c.rule = GepedLineVoltage, c.phase = p, c.own = lineOwn[p];
            } else if (c.own < 0 && name == XCWString(p == 0   ? L"VPNOMI1"
                                                      : p == 1 ? L"VPNOMI2"
                                                               : L"VPNOMI3")) {
                c.rule = GepedNominalShare, c.phase = p;
            }
        }
        // VAI has its own rule even when stored, because NAPI1 can force it to 0. NVAI and the
        // unbalances are computed only when the file lacks their column.
        if (name == XCWString(L"VAI")) {
            c.rule = GepedVai;
        } else if (name == XCWString(L"NVAI") && c.own < 0) {
            c.rule = GepedNvai;
        } else if (c.own < 0 && (name == XCWString(L"KDV") || name == XCWString(L"KAV"))) {
            c.rule = GepedUnbalanceV, c.whole = r800, c.part = name == XCWString(L"KDV") ? r801 : r802;
        } else if (c.own < 0 && (name == XCWString(L"KDA") || name == XCWString(L"KAA"))) {
            c.rule = GepedUnbalanceA, c.whole = r902, c.part = name == XCWString(L"KDA") ? r903 : r904;
        }
        columns.push_back(c);
    }
    // A phase or line voltage by its rule: the general group's value times
    // k, else the variable's own; false when neither is in the file.
    auto voltage = [&](XCStdFile& f, bool line, int p, double& out) {
        // Only the general value is multiplied by k; the own column is returned as stored.
        const int general = line ? lineIndex[p] : phaseIndex[p];
        const int own = line ? lineOwn[p] : phaseOwn[p];
        if (general >= 0)
            out = f.getRecordDouble(general) * k;
        else if (own >= 0)
            out = f.getRecordDouble(own);
        else
            return false;
        return true;
    };
    // The lambda holds references to this method's locals, which works because gepedReadRows runs
    // it before returning.
    return gepedReadRows(
        records, true, file, from, to, q, gepedPeriodRow(q), [&](HistoryRecordSet::Row& row, XCStdFile& f) {
            for (const Column& c : columns) {
                double out = 0;
                bool have = false;
                switch (c.rule) {
                case GepedAsStored:
                    if ((have = c.own >= 0))
                        out = f.getRecordDouble(c.own);
                    break;
                case GepedPhaseVoltage:
                case GepedLineVoltage:
                    have = voltage(f, c.rule == GepedLineVoltage, c.phase, out);
                    break;
                case GepedNominalShare: {
                    // Without a nominal voltage there is nothing to divide by, so the cell stays
                    // unset.
                    if (nominal == 0)
                        break;
                    const bool phaseOn = enabled(phases[c.phase]), lineOn = enabled(lines[c.phase]);
                    bool line = false;
                    // With both voltages enabled, the phase one is used if its own column is in
                    // the file, else the line one if it has a column, else no value. With one
                    // enabled, that one is used; with none, no value is given.
                    if (phaseOn && lineOn) {
                        if (phaseOwn[c.phase] < 0 && lineOwn[c.phase] < 0)
                            break;
                        line = phaseOwn[c.phase] < 0;
                    } else if (lineOn) {
                        line = true;
                    } else if (!phaseOn) {
                        break;
                    }
                    double volts = 0;
                    if (voltage(f, line, c.phase, volts)) {
                        // A general value already contains k, so k cancels out: a stored 103 with
                        // k 200 gives 20600 volts, and against a nominal of 100 the share is 103
                        // percent.
                        out = 100.0 * volts / (k * nominal);
                        have = true;
                    }
                    break;
                }
                case GepedVai:
                    // VAI and NVAI split one stored value by the sign of NAPI1. A VAI of 120 with
                    // NAPI1 at 1 gives VAI 0 and NVAI 120; with NAPI1 at 0 it is the reverse.
                    // Without a NAPI1 column VAI is kept as stored.
                    if (c.own >= 0) {
                        have = true;
                        out = napi1 >= 0 && f.getRecordDouble(napi1) > 0 ? 0.0 : f.getRecordDouble(c.own);
                    }
                    break;
                case GepedNvai:
                    // Both columns are required here: without NAPI1 it is unknown which side the
                    // value belongs to.
                    if (vai >= 0 && napi1 >= 0) {
                        have = true;
                        out = f.getRecordDouble(napi1) > 0 ? f.getRecordDouble(vai) : 0.0;
                    }
                    break;
                case GepedUnbalanceV:
                case GepedUnbalanceA:
                    // A whole of 0 gives no value instead of a division by zero. The sign is
                    // dropped and the result capped: -3 of 150 gives 2, 5 of 4 gives 100.
                    if (c.part >= 0 && c.whole >= 0 && f.getRecordDouble(c.whole) != 0) {
                        have = true;
                        out = std::fmin(
                            100.0, std::fabs(100.0 * f.getRecordDouble(c.part) / f.getRecordDouble(c.whole)));
                    }
                    break;
                }
                // A cell without a value is left untouched, so that missing data is not shown as
                // 0.
                if (have)
                    row.setDouble(c.cell, out);
            }
        });
}

RunningTotalRollover gepedCounterRollover() {
    return RunningTotalRollover{2000000.0, 1.0, RunningTotalRollover::kFraction};
}

int gepedReadEnergyValues(XCDriverDevice& driver, uint32_t firstCounter, HistoryRecordSet& records,
                          const std::vector<HistoryRecordSet::Requested>& items, XCStdFile& file,
                          const XCDateTime& from, const XCDateTime& to) {
    if (items.empty())
        return 1;
    if (!file.isOpen() || file.findRecordVariable(kDateVariable) < 0)
        return 0;
    // The counters (AE ... NIE) give their consumption per record; their
    // readings at the period's beginning (B, code + 6) and end (E, code +
    // 12), which the file does not keep, come from the counter's values.
    std::vector<HistoryRecordSet::Requested> counted;
    for (const HistoryRecordSet::Requested& r : items) {
        XCVSVariable* v = driver.findVariableByCode(r.code);
        const bool stored = v && v->getStoreInfo() && v->getStoreInfo()->getStoreCode() >= 0;
        // Folds the B and E codes back onto their counter. With firstCounter 100, code 109 is 9 %
        // 6 = 3, counter 103, and being below 112 it gets bit 16; code 115 gets bit 17. Codes must
        // not lie below firstCounter, and counters must stay below 65536 to leave the flag bits
        // free.
        const uint32_t counter = firstCounter + (r.code - firstCounter) % 6;
        // Counters are always counted. B and E readings are added only when the driver does not
        // store them; that is judged by the store code alone, not by the columns of this file.
        if (r.code < firstCounter + 6)
            counted.push_back(r);
        else if (!stored)
            counted.push_back({counter | (r.code < firstCounter + 12 ? 1u << 16 : 1u << 17), r.cell, 0});
    }
    const RunningTotalRollover wrap = gepedCounterRollover();
    return driver.fillHistoryRowsWithCodes(records, counted, file, from, to, wrap.maximum, wrap.fraction,
                                           true)
               ? 1
               : 0;
}

bool gepedOpenMonthFile(const XCDriver& driver, XCStdFile& file, const XCDateTime& month, unsigned kind) {
    wchar_t path[kGepedMonthPathSize];
    // Emptied first, so that a call that writes no path is seen below as a failure and no open is
    // tried.
    path[0] = 0;
    driver.getDataFilePath(path, kGepedMonthPathSize, month, kind);
    return path[0] != 0 && file.open(XCWString(path), true);
}

void gepedForEachMonth(const XCDateTime& from, const XCDateTime& last,
                       const std::function<void(const XCDateTime& month)>& visit) {
    // The end is inclusive: from 15 January to 1 March 00:00 visits January, February and March.
    // An invalid month ends the loop.
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1))
        visit(month);
}

GepedRowOf gepedPeriodRow(const XCTimeSpan& q) {
    // q is captured by copy because the returned function can outlive the caller's time span.
    return [q](XCStdFile& file, int dateIndex) { return XCDriverDevice::historyRowTime(file, dateIndex, q); };
}
