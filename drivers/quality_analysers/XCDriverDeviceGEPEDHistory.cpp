// The GEPED serial driver's history: the month files that the downloads
// filled, read by groups of variables (plain values, energies, daily and
// set-point records, harmonics, waveforms, long-term flicker and quality
// events), and the device events of the EVE files.
#include <cmath>
#include <vector>

#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdExtraValueVoltage.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/quality_analysers/GepedHistory.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverVarsDeviceGEPED.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexFO.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceGEPED G;
typedef std::vector<HistoryRecordSet::Requested> GepedItems;

const uint32_t kGepedPLT1 = 82, kGepedPLT3 = 84;
const uint32_t kGepedFOA3 = 842;
const uint32_t kGepedARMV1 = 843, kGepedARMA1 = 846, kGepedARMA3 = 848;
const uint32_t kGepedARMMXPV1 = 852;
const uint32_t kGepedDEVQ1 = 858, kGepedVEVQ1 = 861;
const size_t kGepedHistoryPathSize = 1024;

// The row of a record: its date less q.
GepedRowOf gepedRowLess(const XCTimeSpan& q) {
    return [q](XCStdFile& file, int dateIndex) {
        const XCDateTime date(file.getRecordDouble(dateIndex));
        return date.isValid() ? date - q : date;
    };
}

// The rule of a plain column (see readRecordValues).
enum GepedPlainRule {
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

bool XCDriverDeviceGEPED::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    if (storePeriod.getTotalSeconds() > 0)
        records.lowerFirstPeriod(storePeriod);
    GepedItems plain, energies, flicker, daily, setPoints, waves, harmonics, maxima, events;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        const uint32_t c = r.code;
        if (r.handleOwner != 0)
            plain.push_back(r);
        else if (c >= G::kCodeAE && c <= G::kCodeNIEE)
            energies.push_back(r);
        else if (c >= kGepedPLT1 && c <= kGepedPLT3)
            flicker.push_back(r);
        else if (c >= G::kCodeFirstDailyHarmonic && c <= G::kCodeLastDailyHarmonic)
            daily.push_back(r);
        else if (c >= G::kCodeHZMINT && c <= G::kCodeLastThreshold)
            setPoints.push_back(r);
        else if (c >= G::kCodeFOV1 && c <= kGepedFOA3)
            waves.push_back(r);
        else if (c >= kGepedARMV1 && c <= kGepedARMA3)
            harmonics.push_back(r);
        else if (c >= G::kCodeARMMXCV1 && c <= G::kCodeARMMXPV3)
            maxima.push_back(r);
        else if (c >= G::kCodeHEVQ1 && c <= G::kCodeVEVQ3)
            events.push_back(r);
        else
            plain.push_back(r);
    }
    int any = 0;
    if (!flicker.empty())
        any |= readLongTermFlicker(records, flicker, from, to);
    if (!from.isValid() || !to.isValid())
        return any != 0;
    const bool watFile = downloads[WAT].available;
    const XCDateTime last = to + storePeriod;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        auto open = [&](XCStdFile& file, unsigned kind) {
            wchar_t path[kGepedHistoryPathSize];
            path[0] = 0;
            getDataFilePath(path, kGepedHistoryPathSize, month, kind);
            return path[0] != 0 && file.open(XCWString(path), true);
        };
        if (!plain.empty() || !waves.empty() || !harmonics.empty()) {
            XCStdFile file(true);
            if (open(file, STD)) {
                any |= readRecordValues(records, plain, file, from, to);
                any |= readWaveforms(records, waves, file, from, to);
                any |= readHarmonics(records, harmonics, file, from, to);
            }
        }
        if (!energies.empty()) {
            XCStdFile file(true);
            if (open(file, watFile ? WAT : STD))
                any |= readEnergyValues(records, energies, file, from, to);
        }
        if (!daily.empty() || !maxima.empty()) {
            XCStdFile file(true);
            if (open(file, H24)) {
                any |= readRecordValues(records, daily, file, from, to);
                any |= readHarmonicMaxima(records, maxima, file, from, to);
            }
        }
        if (!setPoints.empty()) {
            XCStdFile file(true);
            if (open(file, STP))
                any |= readRecordValues(records, setPoints, file, from, to);
        }
        if (!events.empty()) {
            XCStdFile file(true);
            if (open(file, EVQ))
                any |= readQualityEvents(records, events, file, from, to);
        }
    }
    return any != 0;
}

bool XCDriverDeviceGEPED::queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                            const XCDateTime& to) {
    return queryEventFiles(records, from, to, 0);
}

int XCDriverDeviceGEPED::readRecordValues(HistoryRecordSet& records, const GepedItems& items, XCStdFile& file,
                                          const XCDateTime& from, const XCDateTime& to) {
    if (items.empty())
        return 1;
    if (!file.isOpen() || file.findRecordVariable(kDateVariable) < 0)
        return 0;
    const XCTimeSpan q = gepedRecordPeriod(file, storePeriod);
    // The record index of a driver variable of the table by name; for the
    // voltages a value of a structured type does not count.
    auto mapped = [&](const wchar_t* name, bool voltage) {
        XCVSVariable* v = getVariables()->findVariableByName(name);
        const XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        const int i =
            store && store->getStoreCode() >= 0 ? file.findRecordVariable(store->getStoreCode()) : -1;
        if (i >= 0 && voltage && (file.recordVariableCode(i) & 0xF000) > 0x8000)
            return -1;
        return i;
    };
    auto enabled = [&](const wchar_t* name) {
        XCVSVariable* v = getVariables()->findVariableByName(name);
        return v != nullptr && v->isEnabled();
    };
    // k: the voltage ratio; N: the nominal voltage (0: none).
    double k = 1.0, d = 1.0, v = 0.0;
    if (gepedHeaderValue(file, 316, v) && v != 0)
        k = v;
    if (gepedHeaderValue(file, 377, v))
        d = v / 10;
    else if (gepedHeaderValue(file, 317, v))
        d = v;
    k /= d == 0 ? 1.0 : d;
    double nominal = 0.0, power = -2.0;
    if (gepedHeaderValue(file, 301, v)) {
        gepedHeaderValue(file, 320, power);
        nominal = v * std::pow(10.0, power);
    }
    static const wchar_t* const phases[3] = {L"VI1", L"VI2", L"VI3"};
    static const wchar_t* const lines[3] = {L"VI12", L"VI23", L"VI31"};
    int phaseIndex[3], lineIndex[3], phaseOwn[3], lineOwn[3];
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
        XCVSVariable* variable = findVariableByCode(r.code);
        const XCWString name = variable ? variable->getName() : XCWString();
        const XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        c.own = store && store->getStoreCode() >= 0 ? file.findRecordVariable(store->getStoreCode()) : -1;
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
    return gepedReadRows(
        records, true, file, from, to, q,
        [q](XCStdFile& f, int dateIndex) { return XCDriverDevice::historyRowTime(f, dateIndex, q); },
        [&](HistoryRecordSet::Row& row, XCStdFile& f) {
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
                    if (nominal == 0)
                        break;
                    const bool phaseOn = enabled(phases[c.phase]), lineOn = enabled(lines[c.phase]);
                    bool line = false;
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
                        out = 100.0 * volts / (k * nominal);
                        have = true;
                    }
                    break;
                }
                case GepedVai:
                    if (c.own >= 0) {
                        have = true;
                        out = napi1 >= 0 && f.getRecordDouble(napi1) > 0 ? 0.0 : f.getRecordDouble(c.own);
                    }
                    break;
                case GepedNvai:
                    if (vai >= 0 && napi1 >= 0) {
                        have = true;
                        out = f.getRecordDouble(napi1) > 0 ? f.getRecordDouble(vai) : 0.0;
                    }
                    break;
                case GepedUnbalanceV:
                case GepedUnbalanceA:
                    if (c.part >= 0 && c.whole >= 0 && f.getRecordDouble(c.whole) != 0) {
                        have = true;
                        out = std::fmin(
                            100.0, std::fabs(100.0 * f.getRecordDouble(c.part) / f.getRecordDouble(c.whole)));
                    }
                    break;
                }
                if (have)
                    row.setDouble(c.cell, out);
            }
        });
}

int XCDriverDeviceGEPED::readEnergyValues(HistoryRecordSet& records, const GepedItems& items, XCStdFile& file,
                                          const XCDateTime& from, const XCDateTime& to) {
    if (items.empty())
        return 1;
    if (!file.isOpen() || file.findRecordVariable(kDateVariable) < 0)
        return 0;
    // The counters (AE ... NIE) give their consumption per record; their
    // readings at the period's beginning (B, code + 6) and end (E, code +
    // 12), which the file does not keep, come from the counter's values.
    GepedItems counted;
    for (const HistoryRecordSet::Requested& r : items) {
        XCVSVariable* v = findVariableByCode(r.code);
        const bool stored = v && v->getStoreInfo() && v->getStoreInfo()->getStoreCode() >= 0;
        const uint32_t counter = G::kCodeAE + (r.code - G::kCodeAE) % 6;
        if (r.code < G::kCodeAE + 6)
            counted.push_back(r);
        else if (!stored)
            counted.push_back({counter | (r.code < G::kCodeAE + 12 ? 1u << 16 : 1u << 17), r.cell, 0});
    }
    return fillHistoryRowsWithCodes(records, counted, file, from, to, 2000000.0, 0.98, true) ? 1 : 0;
}

int XCDriverDeviceGEPED::readHarmonics(HistoryRecordSet& records, const GepedItems& items, XCStdFile& file,
                                       const XCDateTime& from, const XCDateTime& to) {
    std::vector<GepedHarmonicItem> harmonics;
    for (const HistoryRecordSet::Requested& r : items) {
        const uint32_t p = (r.code - kGepedARMV1) % 3;
        harmonics.push_back({r.cell, (r.code < kGepedARMA1 ? 101u : 251u) + p, 1});
    }
    const XCTimeSpan q = file.isOpen() ? gepedRecordPeriod(file, storePeriod) : storePeriod;
    return gepedReadHarmonics(*this, records, harmonics, file, from, to, q, gepedRowLess(q));
}

int XCDriverDeviceGEPED::readHarmonicMaxima(HistoryRecordSet& records, const GepedItems& items,
                                            XCStdFile& file, const XCDateTime& from, const XCDateTime& to) {
    std::vector<GepedHarmonicItem> harmonics;
    for (const HistoryRecordSet::Requested& r : items) {
        const uint32_t p = (r.code - G::kCodeARMMXCV1) % 3;
        harmonics.push_back({r.cell, (r.code < kGepedARMMXPV1 ? 401u : 548u) + p, 2});
    }
    // Daily records: dated by their own time, the seconds cut to a multiple
    // of 5.
    return gepedReadHarmonics(*this, records, harmonics, file, from, to, XCTimeSpan(),
                              [](XCStdFile& f, int dateIndex) {
                                  return XCDriverDevice::historyRowTime(f, dateIndex, XCTimeSpan());
                              });
}

int XCDriverDeviceGEPED::readLongTermFlicker(HistoryRecordSet& records, const GepedItems& items,
                                             const XCDateTime& from, const XCDateTime& to) {
    readLongTermFlickerRows(records, items, from, to, true);
    return 1;
}

int XCDriverDeviceGEPED::readWaveforms(HistoryRecordSet& records, const GepedItems& items, XCStdFile& file,
                                       const XCDateTime& from, const XCDateTime& to) {
    if (!file.isOpen())
        return items.empty() ? 1 : 0;
    const GepedWaveScales scales(file);
    const XCTimeSpan q = gepedRecordPeriod(file, storePeriod);
    std::vector<int> sampleIndex;
    for (const HistoryRecordSet::Requested& r : items)
        sampleIndex.push_back(file.findSampleVariable(static_cast<int>(r.code - G::kCodeFOV1)));
    return gepedReadRows(
        records, !items.empty(), file, from, to, q, gepedRowLess(q),
        [&](HistoryRecordSet::Row& row, XCStdFile& f) {
            for (size_t k = 0; k < items.size(); ++k) {
                if (sampleIndex[k] < 0)
                    continue;
                XCValue stored;
                f.getRecordValue(sampleIndex[k], stored);
                const XCValueComplexFO* wave = dynamic_cast<const XCValueComplexFO*>(stored.getComplex());
                if (!wave || wave->values.empty())
                    continue;
                const double factor = scales.factors[items[k].code - G::kCodeFOV1];
                const size_t n = wave->values.size();
                XCValueComplexFO out;
                for (size_t i = 0; i < n; ++i) {
                    out.values.push_back(wave->values[i] * factor);
                    out.abscissae.push_back(static_cast<double>(i) * (1000.0 / scales.frequency) /
                                            static_cast<double>(n));
                }
                XCValue value;
                value.setComplex(out);
                row.setValue(items[k].cell, value);
            }
        });
}

int XCDriverDeviceGEPED::readQualityEvents(HistoryRecordSet& records, const GepedItems& items,
                                           XCStdFile& file, const XCDateTime& from, const XCDateTime& to) {
    if (items.empty())
        return 1;
    if (!file.isOpen() || file.findRecordVariable(kDateVariable) < 0)
        return 0;
    if (file.findRecordVariable(342) < 0)
        return 1;
    std::vector<QualityEventColumn> columns;
    for (const HistoryRecordSet::Requested& r : items) {
        const bool wave = r.code >= kGepedVEVQ1;
        const uint32_t base = wave ? kGepedVEVQ1 : r.code >= kGepedDEVQ1 ? kGepedDEVQ1 : G::kCodeHEVQ1;
        columns.push_back({r.cell, static_cast<int>(r.code - base), wave});
    }
    // VEVQ: the voltage samples of the record's extra value in blocks, each
    // placed around the event by its mode, one point per half cycle.
    const GepedWaveScales scales(file);
    const int marker = file.findRecordVariable(896);
    const double halfCycleMs = std::floor(downloads[EVQ].recordPeriod * 1000.0 / 2.0);
    auto waveform = [&](XCValueComplexEVQ& event, XCStdFile& f, const XCDateTime& date) {
        const auto* voltage = dynamic_cast<const XCStdFile::XCStdExtraValueVoltage*>(
            f.getExtraValuesType() != 0 ? f.getExtraValue() : nullptr);
        if (marker < 0 || voltage == nullptr)
            return false;
        const int end = static_cast<int>(f.getRecordDouble(marker));
        const std::vector<int16_t>& words = voltage->samples;
        const double factor = scales.factors[event.phase - 1];
        size_t at = 0;
        while (at < words.size()) {
            const int head = static_cast<uint16_t>(words[at]);
            if (head == end)
                break;
            const size_t count = static_cast<size_t>(head & 0x3FFF);
            const int mode = (head >> 14) & 3;
            if (at + 1 + count > words.size())
                break;
            const double lead = static_cast<double>(count) * halfCycleMs;
            double t = mode == 0   ? -lead
                       : mode == 1 ? 0.0
                       : mode == 2 ? event.duration - lead
                                   : event.duration;
            for (size_t i = 0; i < count; ++i, t += halfCycleMs) {
                event.profileValues.push_back(words[at + 1 + i] * factor);
                event.profileTimes.push_back(gepedPlusMilliseconds(date, t));
            }
            at += 1 + count;
        }
        return true;
    };
    return readQualityEventRows(records, columns, file, from, to, waveform) ? 1 : 0;
}
