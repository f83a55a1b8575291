// The GEPEDEOLICO analyser's quality-event records: the start and end of a
// sag refined from its recorded waveform, and the extended events and event
// waveforms of its EVQ month files.
#include "drivers/quality_analysers/GepedEventRecords.h"

#include <cmath>
#include <cstdint>

#include "datafiles/XCStdExtraValueSamples.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/quality_analysers/GepedHistory.h"
#include "foundation/text/Rounding.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "model/values/XCValueComplexXFO.h"

namespace {

typedef XCStdFile::XCStdExtraValueSamples GepedSampleBlock;

// The record items of the event files.
const int kGepedEvqDescriptor = 342;
const int kGepedEvqFrequency = 343; // tenths of a hertz
const int kGepedEvqHalfCycles = 344;
const int kGepedEvqDurationMs = 977;
const int kGepedEvqPhaseSelector = 979;

// The record's sample block; null when it has none.
GepedSampleBlock* gepedSampleBlock(const XCStdFile& file) {
    if (file.getExtraValuesType() != XCStdFile::XCStdExtraValue::TypeSamples)
        return nullptr;
    return dynamic_cast<GepedSampleBlock*>(file.getExtraValue());
}

// The number of the record variable; false when the file has none.
bool gepedRecordValue(const XCStdFile& file, int id, double& out) {
    const int i = file.findRecordVariable(id);
    if (i < 0)
        return false;
    out = file.getRecordDouble(i);
    return true;
}

// The value of the first record variable of the two the file holds.
bool gepedRecordValueOf(const XCStdFile& file, int id, int older, double& out) {
    return gepedRecordValue(file, id, out) || gepedRecordValue(file, older, out);
}

// What the event readers and the refinement take from a file's header.
struct GepedEventSetup {
    GepedWaveScales scales;
    double nominals[3] = {1, 1, 1}; // headers 363-365, else 386-388
    double references[3] = {1, 1, 1};
    double g301 = 1, g978 = 1, g499 = 1;
    double h338 = 0, h340 = 0, h341 = 0;
    bool squared = false;

    explicit GepedEventSetup(const XCStdFile& file) : scales(file) {
        double v = 0, power = 0;
        for (int k = 0; k < 3; ++k) {
            const bool newer = gepedHeaderValue(file, 363 + k, v);
            if (newer || gepedHeaderValue(file, 386 + k, v))
                nominals[k] = v != 0 ? v : 1.0;
            squared = squared || newer;
            // The nominal voltage of the phase in volts: the square root of
            // the newer header (it keeps squares), on the phase's scale.
            double factor = 0;
            if (!gepedHeaderValue(file, 367 + k, factor) && !gepedHeaderValue(file, 370 + k, factor))
                continue;
            factor *= scales.voltageScale;
            double reference = 1.0;
            if (gepedHeaderValue(file, 363 + k, v))
                reference = std::sqrt(v) * factor;
            else if (gepedHeaderValue(file, 386 + k, v))
                reference = v * factor;
            const int decimals = gepedHeaderValue(file, 320, power) ? truncateToInt(-power) : 1;
            references[k] = roundAwayFromZero(reference, decimals);
        }
        for (int id : {345, 346, 348})
            squared = squared || file.findRecordVariable(id) >= 0;
        if (gepedHeaderValue(file, 301, v))
            g301 = v * std::pow(10.0, gepedHeaderValue(file, 320, power) ? power : -2.0);
        if (gepedHeaderValue(file, 978, v))
            g978 = v * std::pow(10.0, gepedHeaderValue(file, 321, power) ? power : -3.0);
        if (gepedHeaderValue(file, 499, v))
            g499 = v * std::pow(10.0, gepedHeaderValue(file, 322, power) ? power : 0.0);
        h338 = gepedHeaderValue(file, 338, v) ? v / 10 : 0.0;
        h340 = gepedHeaderValue(file, 340, v) ? v / 10 : 0.0;
        h341 = gepedHeaderValue(file, 341, v) ? v / 10 : 0.0;
    }

    // A level in percent of a nominal: false when absent or negative.
    bool percent(bool present, double value, double nominal, double& out) const {
        if (!present)
            return false;
        const double v = value / nominal;
        if (v < 0)
            return false;
        out = (squared ? std::sqrt(v) : v) * 100.0;
        return true;
    }
};

// A double cut toward zero to a signed 16-bit number (wrapping as the
// analyser's own arithmetic does), without undefined conversions.
int16_t gepedToInt16(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(v))));
}

// The scaled samples of a channel brought to n values, the whole number of
// analyser cycles they cover (X values a cycle): false when the block's
// numbers give no cycle or fewer than two values.
bool gepedResample(const std::vector<int16_t>& samples, double factor, double b, std::vector<int16_t>& out,
                   int& perCycle) {
    const size_t m = samples.size();
    const double half = b * 0.5;
    if (m < 2 || !(half > 0))
        return false;
    const double cycles = static_cast<double>(m) / half;
    if (!(cycles < 1e6))
        return false;
    perCycle = static_cast<int>(cycles);
    const long n = static_cast<long>(perCycle * half);
    if (perCycle < 1 || n < 2)
        return false;
    out.assign(static_cast<size_t>(n), 0);
    out.front() = gepedToInt16(samples.front() * factor);
    out.back() = gepedToInt16(samples.back() * factor);
    for (long i = 1; i + 1 < n; ++i) {
        const double x = static_cast<double>(i) * static_cast<double>(m - 1) / static_cast<double>(n - 1);
        const size_t k = static_cast<size_t>(x);
        const double p = samples[k] * factor;
        const double next = k + 1 < m ? samples[k + 1] * factor : p;
        out[static_cast<size_t>(i)] = gepedToInt16(std::round(p + (next - p) * (x - static_cast<double>(k))));
    }
    return true;
}

// The RMS about their mean of the count values from the first.
double gepedRms(const std::vector<int16_t>& values, long first, long count) {
    double mean = 0;
    for (long i = 0; i < count; ++i)
        mean += values[static_cast<size_t>(first + i)];
    mean /= static_cast<double>(count);
    double sum = 0;
    for (long i = 0; i < count; ++i) {
        const double d = values[static_cast<size_t>(first + i)] - mean;
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

} // namespace

void refineEventStart(XCStdFile& file, XCDateTime& eventTime, double& durationMs) {
    double descriptor = 0;
    if (!gepedRecordValue(file, kGepedEvqDescriptor, descriptor))
        return;
    // A field of the file may hold the no-value mark (NaN): every number
    // taken from it to an integer goes through the saturating conversions.
    const int word = truncateToInt(descriptor);
    GepedSampleBlock* block = gepedSampleBlock(file);
    if ((word & 0xF) != 1 || block == nullptr)
        return;
    const GepedEventSetup setup(file);
    const double f = setup.scales.frequency;
    // No frequency (NaN, 0 or below) gives no cycle: the record stays.
    if (!(f > 0.0))
        return;
    const int firstPhase = ((word >> 6) & 3) + 1, secondPhase = ((word >> 4) & 3) + 1;
    // Phase index 3 names no voltage.
    if (firstPhase > 3 || secondPhase > 3)
        return;
    const std::vector<int16_t>* first = block->findSet(firstPhase);
    if (first == nullptr)
        return;
    std::vector<int16_t> values;
    int x = 0;
    if (!gepedResample(*first, setup.scales.factors[firstPhase - 1], block->n2, values, x))
        return;
    const long n = static_cast<long>(values.size());
    // The cycle before the recorded start; outside the samples (the
    // analyser's numbers are outside input) the record stays as it is.
    const double start = block->n1 * 0.5 * x - 0.25 * x;
    if (!(start > -1.0 && start < static_cast<double>(n)))
        return;
    const long w = static_cast<long>(start);
    if (w < 0 || w + x > n)
        return;
    const double level = setup.h340;
    const int64_t quarterUs = stdTruncate(0.25 / f * 1000000.0);
    const double quarterMs = static_cast<double>(quarterUs / 1000);
    if (gepedRms(values, w, x) < setup.references[firstPhase - 1] * level / 100) {
        eventTime = gepedPlusMilliseconds(eventTime, -static_cast<double>(quarterUs) / 1000.0);
        block->n1 -= 0.5;
        block->n3 -= 0.5;
        durationMs += quarterMs;
    }
    // The cycle after the recorded end, unless the analyser marked the end.
    if (((word >> 10) & 3) != 0)
        return;
    if (secondPhase != firstPhase) {
        const std::vector<int16_t>* second = block->findSet(secondPhase);
        int x2 = 0;
        if (second == nullptr ||
            !gepedResample(*second, setup.scales.factors[secondPhase - 1], block->n2, values, x2) || x2 != x)
            return;
    }
    const double period = 1000.0 / f;
    const double end = static_cast<double>(w) + std::trunc(durationMs / period * x);
    if (!(end >= 0 && end + x < static_cast<double>(values.size())))
        return;
    if (gepedRms(values, static_cast<long>(end), x) >= setup.references[secondPhase - 1] * level / 100)
        durationMs -= quarterMs;
}

int gepedReadExtendedEvents(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                            XCStdFile& file, const XCDateTime& from, const XCDateTime& to) {
    if (items.empty())
        return 1;
    if (!file.isOpen() || file.findRecordVariable(313) < 0)
        return 0;
    if (file.findRecordVariable(kGepedEvqDescriptor) < 0)
        return 1;
    const GepedEventSetup setupOfFile(file);
    const GepedEventSetup* setup = &setupOfFile;
    const GepedRowOf rowOf = [](XCStdFile& f, int) {
        XCDateTime date;
        f.getRecordDate(date);
        return date;
    };
    return gepedReadRows(
        records, true, file, from, to, XCTimeSpan(), rowOf, [&](HistoryRecordSet::Row& row, XCStdFile& f) {
            double v = 0;
            const int word = static_cast<int>(f.getRecordInteger(f.findRecordVariable(kGepedEvqDescriptor)));
            int selected[3] = {0, 0, 0};
            if (gepedRecordValue(f, kGepedEvqPhaseSelector, v))
                for (int k = 0; k < 3; ++k) {
                    selected[k] = (static_cast<int>(stdTruncate(v)) >> (2 * k)) & 3;
                    if (selected[k] == 3)
                        selected[k] = 0;
                }
            XCValueComplexXEVQ event;
            event.beginPhase = static_cast<uint8_t>(((word >> 6) & 3) + 1);
            event.endPhase = static_cast<uint8_t>(((word >> 4) & 3) + 1);
            event.eventType = static_cast<uint8_t>(word & 0xF);
            event.endForced = static_cast<uint8_t>((word >> 10) & 3);
            double frequency = 0, halfCycles = 0;
            const bool hasFrequency = gepedRecordValue(f, kGepedEvqFrequency, frequency);
            if (hasFrequency && gepedRecordValue(f, kGepedEvqHalfCycles, halfCycles))
                event.duration = frequency == 0 ? 0.0 : halfCycles / (frequency / 5) * 1000;
            else if (gepedRecordValue(f, kGepedEvqDurationMs, v))
                event.duration = v;
            double value = 0, out = 0;
            const bool first = event.eventType <= 1 ? gepedRecordValueOf(f, 346, 383, value)
                                                    : gepedRecordValueOf(f, 345, 382, value);
            const double firstNominal = setup->nominals[selected[event.eventType <= 1 ? 0 : 1]];
            if (setup->percent(first, value, firstNominal, out)) {
                event.value = out;
                event.valuePresent = 1;
            }
            const bool second = gepedRecordValueOf(f, 348, 385, value);
            if (setup->percent(second, value, setup->nominals[selected[2]], out)) {
                event.previousValue = out;
                event.previousValuePresent = 1;
            }
            event.hzNominal = hasFrequency ? frequency / 10 : 0.0;
            event.vNominalL1 = setup->references[0];
            event.vNominalL2 = setup->references[1];
            event.vNominalL3 = setup->references[2];
            event.vNominal = setup->g301;
            event.aNominal = setup->g978;
            event.pNominal = setup->g499;
            event.overvoltageThreshold = setup->h338;
            event.sagThreshold = setup->h340;
            event.interruptionThreshold = setup->h341;
            XCValue cell;
            cell.setComplex(event);
            for (const HistoryRecordSet::Requested& r : items)
                row.setValue(r.cell, cell);
        });
}

int gepedReadEventWaveforms(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                            const std::vector<int>& channels, XCStdFile& file, const XCDateTime& from,
                            const XCDateTime& to) {
    if (items.empty())
        return 1;
    if (!file.isOpen() || file.getExtraValuesType() == 0)
        return 0;
    const GepedWaveScales scales(file);
    const GepedRowOf rowOf = [](XCStdFile& f, int) {
        XCDateTime date;
        f.getRecordDate(date);
        return date;
    };
    return gepedReadRows(
        records, true, file, from, to, XCTimeSpan(), rowOf, [&](HistoryRecordSet::Row& row, XCStdFile& f) {
            const GepedSampleBlock* block = gepedSampleBlock(f);
            double frequency = 0;
            // A frequency of 0 gives no cycle to place the samples in.
            if (block == nullptr || !gepedRecordValue(f, kGepedEvqFrequency, frequency) || frequency == 0)
                return;
            double halfCycles = 0, duration = 0;
            if (!gepedRecordValue(f, kGepedEvqHalfCycles, halfCycles))
                gepedRecordValue(f, kGepedEvqDurationMs, duration);
            else
                duration = halfCycles / (frequency / 5) * 1000;
            XCDateTime date;
            f.getRecordDate(date);
            const double period = 1000.0 / (frequency / 10);
            const XCDateTime start = gepedPlusMilliseconds(date, -std::trunc(period * block->n1 * 0.5));
            for (size_t k = 0; k < items.size(); ++k) {
                const std::vector<int16_t>* samples = block->findSet(channels[k]);
                if (samples == nullptr || samples->empty() || channels[k] < 1 || channels[k] > 6)
                    continue;
                const double factor = scales.factors[channels[k] - 1];
                const double stepUs = block->n2 * 0.5 * period * 1000 / static_cast<double>(samples->size());
                XCValueComplexXFO wave;
                wave.firstParameter = block->n2;
                wave.secondParameter = duration;
                for (size_t i = 0; i < samples->size(); ++i) {
                    wave.values.push_back((*samples)[i] * factor);
                    wave.times.push_back(
                        gepedPlusMilliseconds(start, std::trunc(static_cast<double>(i) * stepUs) / 1000.0));
                }
                XCValue cell;
                cell.setComplex(wave);
                row.setValue(items[k].cell, cell);
            }
        });
}
