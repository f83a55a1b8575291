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

// Answers history queries from the month files. queryHistory() sorts the requested variables by
// code into groups, walks the months of the period and opens for each group the file kind that
// keeps it; the read methods then turn the records of that one open file into rows. Several of
// them find a column, scale or series by subtracting the first code of their group, so they must
// be handed items of that group only. Long-term flicker stands apart: it is read once for the
// whole period, outside the month loop.
typedef XCDriverVarsDeviceGEPED G;
typedef std::vector<HistoryRecordSet::Requested> GepedItems;

// Codes at which a group begins, ends or passes from one kind of value to the next: the harmonics,
// for instance, take 843 to 845 for voltages and 846 to 848 for currents.
const uint32_t kGepedPLT1 = 82, kGepedPLT3 = 84;
const uint32_t kGepedFOA3 = 842;
const uint32_t kGepedARMV1 = 843, kGepedARMA1 = 846, kGepedARMA3 = 848;
const uint32_t kGepedARMMXPV1 = 852;
const uint32_t kGepedDEVQ1 = 858, kGepedVEVQ1 = 861;

} // namespace

bool XCDriverDeviceGEPED::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    const XCTimeSpan period = storePeriod();
    if (period.getTotalSeconds() > 0)
        records.lowerFirstPeriod(period);
    GepedItems plain, energies, flicker, daily, setPoints, waves, harmonics, maxima, events;
    // The first matching branch wins. A variable with a handle owner is plain whatever its code,
    // which is why that test comes first; a code outside all the ranges ends up plain too.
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
    // Comes before the date check because this reader finds its own files and needs no month walk.
    // It returns 1, so a query with a flicker variable reports true even when from or to is
    // invalid.
    if (!flicker.empty())
        any |= readLongTermFlicker(records, flicker, from, to);
    if (!from.isValid() || !to.isValid())
        return any != 0;
    // Read once, so that all months use the same kind of file even if identification changes the
    // flag during the query.
    const bool watFile = downloads[WAT].available;
    // Rows are dated at the start of a period but records at its end, so the last row may come
    // from the next month's file. With a 10-minute period and an end at 23:55 on 31 January, the
    // sum is 00:05 on 1 February, and February is walked as well.
    gepedForEachMonth(from, to + storePeriod(), [&](const XCDateTime& month) {
        if (!plain.empty() || !waves.empty() || !harmonics.empty()) {
            XCStdFile file(true);
            // A month whose file cannot be opened is passed over and leaves the result as it was,
            // so a gap does not end the query.
            if (gepedOpenMonthFile(*this, file, month, STD)) {
                // The three readers share the open file; one whose group is empty adds no rows and
                // still returns 1.
                any |= readRecordValues(records, plain, file, from, to);
                any |= readWaveforms(records, waves, file, from, to);
                any |= readHarmonics(records, harmonics, file, from, to);
            }
        }
        if (!energies.empty()) {
            XCStdFile file(true);
            if (gepedOpenMonthFile(*this, file, month, watFile ? WAT : STD))
                any |= readEnergyValues(records, energies, file, from, to);
        }
        if (!daily.empty() || !maxima.empty()) {
            XCStdFile file(true);
            if (gepedOpenMonthFile(*this, file, month, H24)) {
                any |= readRecordValues(records, daily, file, from, to);
                any |= readHarmonicMaxima(records, maxima, file, from, to);
            }
        }
        if (!setPoints.empty()) {
            XCStdFile file(true);
            if (gepedOpenMonthFile(*this, file, month, STP))
                any |= readRecordValues(records, setPoints, file, from, to);
        }
        if (!events.empty()) {
            XCStdFile file(true);
            if (gepedOpenMonthFile(*this, file, month, EVQ))
                any |= readQualityEvents(records, events, file, from, to);
        }
    });
    return any != 0;
}

bool XCDriverDeviceGEPED::queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                            const XCDateTime& to) {
    return queryEventFiles(records, from, to, 0);
}

// Serves three groups, so the caller has to pass the file kind that belongs to the items: STD for
// plain values, H24 for daily ones and STP for set points.
int XCDriverDeviceGEPED::readRecordValues(HistoryRecordSet& records, const GepedItems& items, XCStdFile& file,
                                          const XCDateTime& from, const XCDateTime& to) {
    return gepedReadRecordValues(*this, records, items, file, from, to);
}

int XCDriverDeviceGEPED::readEnergyValues(HistoryRecordSet& records, const GepedItems& items, XCStdFile& file,
                                          const XCDateTime& from, const XCDateTime& to) {
    return gepedReadEnergyValues(*this, G::kCodeAE, records, items, file, from, to);
}

// Turns each summary code into the first code of its harmonic series; within a series the codes
// step by 3 from one order to the next, as identify() switches them.
int XCDriverDeviceGEPED::readHarmonics(HistoryRecordSet& records, const GepedItems& items, XCStdFile& file,
                                       const XCDateTime& from, const XCDateTime& to) {
    std::vector<GepedHarmonicItem> harmonics;
    for (const HistoryRecordSet::Requested& r : items) {
        // Code 847 gives 4 % 3 = 1 and, being a current, 251 + 1 = 252. The closing 1 is the order
        // at which these series begin.
        const uint32_t p = (r.code - kGepedARMV1) % 3;
        harmonics.push_back({r.cell, (r.code < kGepedARMA1 ? 101u : 251u) + p, 1});
    }
    // The period can only be taken from an open file; for a closed one the store period stands in
    // and gepedReadHarmonics() settles the result.
    const XCTimeSpan q = file.isOpen() ? gepedRecordPeriod(file, storePeriod()) : storePeriod();
    return gepedReadHarmonics(*this, records, harmonics, file, from, to, q, gepedPeriodRow(q));
}

int XCDriverDeviceGEPED::readHarmonicMaxima(HistoryRecordSet& records, const GepedItems& items,
                                            XCStdFile& file, const XCDateTime& from, const XCDateTime& to) {
    std::vector<GepedHarmonicItem> harmonics;
    for (const HistoryRecordSet::Requested& r : items) {
        // These series begin at order 2, hence the closing 2. The second series starts at 548
        // because orders 2 to 50 take 49 x 3 = 147 codes from 401; kCodeARMMXCV1 + 1 gives 402.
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
    // Checked before the scales and the period are taken, since both come from the file. With
    // nothing requested, a closed file still counts as done.
    if (!file.isOpen())
        return items.empty() ? 1 : 0;
    const GepedWaveScales scales(file);
    const XCTimeSpan q = gepedRecordPeriod(file, storePeriod());
    std::vector<int> sampleIndex;
    // The positions are looked up once for the file, not for each row; a negative one marks a
    // waveform the file lacks, and its cell stays unset.
    for (const HistoryRecordSet::Requested& r : items)
        sampleIndex.push_back(file.findSampleVariable(static_cast<int>(r.code - G::kCodeFOV1)));
    return gepedReadRows(
        records, !items.empty(), file, from, to, q, gepedPeriodRow(q),
        [&](HistoryRecordSet::Row& row, XCStdFile& f) {
            for (size_t k = 0; k < items.size(); ++k) {
                if (sampleIndex[k] < 0)
                    continue;
                XCValue stored;
                f.getRecordValue(sampleIndex[k], stored);
                // The cast also gives null when the record holds no waveform or another kind of
                // value; that cell is skipped and the row goes on with the next item.
                const XCValueComplexFO* wave = dynamic_cast<const XCValueComplexFO*>(stored.getComplex());
                if (!wave || wave->values.empty())
                    continue;
                const double factor = scales.factors[items[k].code - G::kCodeFOV1];
                const size_t n = wave->values.size();
                XCValueComplexFO out;
                // The samples cover one cycle and the abscissae are milliseconds from its start:
                // at 50 Hz with 128 samples the step is 20 / 128 = 0.15625 ms, so sample 64 lies
                // at 10 ms.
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
    // A file without this record variable has no events to give and counts as read, unlike one
    // without a date.
    if (file.findRecordVariable(342) < 0)
        return 1;
    std::vector<QualityEventColumn> columns;
    for (const HistoryRecordSet::Requested& r : items) {
        const bool wave = r.code >= kGepedVEVQ1;
        // The index is counted within the variable's own three codes: 859 has base 858 and index
        // 1.
        const uint32_t base = wave ? kGepedVEVQ1 : r.code >= kGepedDEVQ1 ? kGepedDEVQ1 : G::kCodeHEVQ1;
        columns.push_back({r.cell, static_cast<int>(r.code - base), wave});
    }
    // VEVQ: the voltage samples of the record's extra value in blocks, each
    // placed around the event by its mode, one point per half cycle.
    const GepedWaveScales scales(file);
    const int marker = file.findRecordVariable(896);
    // The EVQ period is one cycle in seconds, so this is half a cycle cut to whole milliseconds:
    // at 60 Hz, 16.67 / 2 = 8.33 gives 8.
    const double halfCycleMs = std::floor(downloads[EVQ].recordPeriod * 1000.0 / 2.0);
    // Returns false when the file has no end-marker variable or the record no voltage samples;
    // otherwise it appends values and times to the event's profile. event.phase counts from 1 and
    // must be set before the call.
    auto waveform = [&](XCValueComplexEVQ& event, XCStdFile& f, const XCDateTime& date) {
        const auto* voltage = dynamic_cast<const XCStdFile::XCStdExtraValueVoltage*>(
            f.getExtraValuesType() != 0 ? f.getExtraValue() : nullptr);
        if (marker < 0 || voltage == nullptr)
            return false;
        const int end = static_cast<int>(f.getRecordInteger(marker));
        const std::vector<int16_t>& words = voltage->samples;
        const double factor = scales.factors[event.phase - 1];
        size_t at = 0;
        while (at < words.size()) {
            // A block opens with a head word: the top two bits are the mode, the low 14 the number
            // of samples. 0x4003 means mode 1 with 3 samples, and the next head stands 4 words
            // further on. It is read as unsigned because modes 2 and 3 set the sign bit.
            const int head = static_cast<uint16_t>(words[at]);
            if (head == end)
                break;
            const size_t count = static_cast<size_t>(head & 0x3FFF);
            const int mode = (head >> 14) & 3;
            // A block that would run past the last sample is dropped whole; the blocks before it
            // stay in the profile.
            if (at + 1 + count > words.size())
                break;
            const double lead = static_cast<double>(count) * halfCycleMs;
            // Mode 0 leads up to the start of the event, 1 begins there, 2 leads up to its end and
            // 3 begins at its end. Three samples at 10 ms fall at -30, -20 and -10 ms in mode 0,
            // and at 70, 80 and 90 ms in mode 2 of a 100 ms event.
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
