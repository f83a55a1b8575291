// The analysers' history reader: one month's STD file read back into a
// record set by the model's history table.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// What a requested column gets from each record.
enum AnalyserColumnUse {
    AnalyserColumnStored,         // the stored value
    AnalyserColumnEnergy,         // the counter's increase over the record period
    AnalyserColumnDerived,        // a value derived from three stored ones
    AnalyserColumnPayload,        // the stored harmonic orders of one phase
    AnalyserColumnBeginning,      // the counter at the start of the period
    AnalyserColumnEnd,            // the counter at the end of the period
    AnalyserColumnTotal,          // the sum of the parts' energies
    AnalyserColumnTotalBeginning, // the sum of the parts' previous readings
    AnalyserColumnTotalEnd,       // the sum of the parts' current readings
    AnalyserColumnMaximum         // the largest of the parts' values and 0
};

// A requested column and what it needs of the file, worked out once per
// file. Energies and beginning readings carry their own base, so two
// columns never move each other's.
struct AnalyserHistoryColumn {
    int cell = 0;
    AnalyserColumnUse use = AnalyserColumnStored;
    // The stored value's or the counter's record variable.
    int index = -1;
    // Derived values: the kind and the sources' record variables.
    AnalyserDerivedKind kind = AnalyserThreePhaseSum;
    int sources[3] = {-1, -1, -1};
    // Payloads: the record variable and the order of each stored harmonic.
    std::vector<std::pair<int, int>> orders;
    // Counters: their maximum and the size of one count in the unit the file
    // reads; the readings as a running total, and whether its reference is
    // still to be found.
    double maximum = 0.0;
    double step = 1.0;
    RunningTotal total{RunningTotalRollover{}};
    double base = 0.0;
    bool firstUse = true;
    // The model's roll-over limits, when it gives them instead of the
    // maximum.
    std::vector<AnalyserCounterLimit> limits;
    // The factor of the period increase.
    double increaseFactor = 1.0;
    // Stored values: the factor they are read back with, and the record
    // variable whose positive value makes the cell 0 (-1 none).
    double storedFactor = 1.0;
    int zeroWhenPositive = -1;
    // Totals and largest-of values: the stored counters or variables they
    // are made of, each an energy column with a state of its own.
    std::vector<AnalyserHistoryColumn> parts;
};

// The running-total columns (energies and beginning readings, the parts of
// totals included) that still look for the reading before their first row.
void analyserColumnsLookingBack(std::vector<AnalyserHistoryColumn>& columns,
                                std::vector<AnalyserHistoryColumn*>& out) {
    for (AnalyserHistoryColumn& c : columns) {
        if ((c.use == AnalyserColumnEnergy || c.use == AnalyserColumnBeginning) && c.firstUse && c.index >= 0)
            out.push_back(&c);
        analyserColumnsLookingBack(c.parts, out);
    }
}

} // namespace

const std::vector<AnalyserDerivedRow>& analyserThreePhaseDerivedRows() {
    // Block rows: V1..V3 0-2, A1..A3 6-8, VA1..VA3 9-11, AP1..AP3 13-15,
    // AP 16, CP1..CP3 17-19, CP 20, IP1..IP3 21-23, IP 24.
    static const std::vector<AnalyserDerivedRow> rows = {
        {9, AnalyserPhaseApparent, {0, 6, 13}},    {10, AnalyserPhaseApparent, {1, 7, 14}},
        {11, AnalyserPhaseApparent, {2, 8, 15}},   {16, AnalyserThreePhaseSum, {13, 14, 15}},
        {20, AnalyserThreePhaseSum, {17, 18, 19}}, {24, AnalyserThreePhaseSum, {21, 22, 23}},
    };
    return rows;
}

void XCDriverDeviceAnalyser::payloadOrderCodes(uint32_t code,
                                               std::vector<std::pair<uint32_t, int>>& orders) const {
    const AnalyserHistoryTable* table = historyTable();
    if (!table)
        return;
    for (const AnalyserHarmonicsRow& harmonics : table->harmonics) {
        if (code < harmonics.firstPayload || (code - harmonics.firstPayload) % harmonics.payloadStep != 0 ||
            (code - harmonics.firstPayload) / harmonics.payloadStep >= harmonics.phaseCount)
            continue;
        const uint32_t phase = (code - harmonics.firstPayload) / harmonics.payloadStep;
        for (int order = 2; order <= harmonics.lastOrder; ++order)
            orders.push_back({harmonics.firstOrder + harmonics.orderStep * static_cast<uint32_t>(order - 1) +
                                  harmonics.phaseStep * phase,
                              order});
        return;
    }
}

bool XCDriverDeviceAnalyser::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                             const XCDateTime& to, const wchar_t* path) {
    const AnalyserHistoryTable* table = historyTable();
    XCStdFile file(true);
    if (!table || !path || !file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    const std::vector<HistoryRecordSet::Requested> requested = records.requestedVariables(*this);
    XCTimeSpan period;
    int first = -1;
    const int begun = beginHistoryRead(file, requested, from, to, period, first);
    if (begun <= 0)
        return begun == 0;

    // The record variable of a code of this driver's table; -1 when the
    // variable is not stored or this file does not hold it.
    auto recordIndexOf = [&](uint32_t code) {
        XCVSVariable* variable = findVariableByCode(code);
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (!store || store->getStoreCode() < 0)
            return -1;
        const int stored = store->getStoreCode() & 0xFFFF;
        const int index = file.findRecordVariable(stored);
        if (index >= 0)
            return index;
        for (const std::pair<int, int>& older : table->olderRecordCodes)
            if (older.first == stored)
                return file.findRecordVariable(older.second);
        return -1;
    };
    auto counterColumn = [&](AnalyserHistoryColumn& column, uint32_t counter, AnalyserColumnUse use) {
        column.use = use;
        column.index = recordIndexOf(counter);
        // The counter's maximum in stored counts, and one count, in the
        // unit the file reads the counter in.
        column.step = file.recordScale(column.index);
        column.maximum = table->counterMaximum * column.step;
        // The counter's own roll-over limits when its row gives them.
        column.limits = table->counterLimits;
        for (const AnalyserCounterRow& row : table->counters)
            if (row.counter == counter && row.limits) {
                column.limits.assign(row.limits, row.limits + row.limitCount);
                break;
            }
        counterRolloverLimits(counter, column.limits);
        // A roll-over above what the file holds is never seen in it: the
        // counter was stored as the file's limit before it got there.
        // A counter whose every limit lies beyond the file does not roll
        // over in it: a drop is a reset. The code one count above the
        // file's limit is its mark of no value: a counter rolling over
        // there passes every reading the file holds but its last.
        const double fileMaximum = file.recordMaximum(column.index);
        const double seen = fileMaximum + 1.5 * column.step;
        if (fileMaximum > 0.0 && !column.limits.empty()) {
            column.limits.erase(
                std::remove_if(column.limits.begin(), column.limits.end(),
                               [&](const AnalyserCounterLimit& limit) { return limit.maximum > seen; }),
                column.limits.end());
            if (column.limits.empty())
                column.maximum = 0.0;
        }
        if (fileMaximum > 0.0 && column.maximum > seen)
            column.maximum = 0.0;
        // The one rule counts the readings: the model's limits, or the
        // maximum (none: a drop is a reset).
        if (!column.limits.empty())
            column.total = RunningTotal(column.limits);
        else if (column.maximum > 0.0)
            column.total = RunningTotal(
                RunningTotalRollover{column.maximum, column.step, RunningTotalRollover::kFraction});
        column.increaseFactor = use == AnalyserColumnEnergy ? counterIncreaseFactor(counter) : 1.0;
        return column.index >= 0;
    };

    std::vector<AnalyserHistoryColumn> columns;
    for (const HistoryRecordSet::Requested& r : requested) {
        const uint32_t code = r.code;
        if (!findVariableByCode(code))
            continue;
        AnalyserHistoryColumn column;
        column.cell = r.cell;
        column.index = recordIndexOf(code);
        bool kept = false;
        for (const AnalyserCounterRow& counter : table->counters) {
            if (code == counter.counter && column.index >= 0)
                kept = counterColumn(column, counter.counter, AnalyserColumnEnergy);
            // A reading of a counter the file does not hold stays empty.
            else if (code == counter.beginning && column.index < 0)
                kept = counterColumn(column, counter.counter, AnalyserColumnBeginning);
            else if (code == counter.end && column.index < 0)
                kept = counterColumn(column, counter.counter, AnalyserColumnEnd);
            else
                continue;
            break;
        }
        // Totals over the tariffs and largest-of values: made of the parts
        // the file holds.
        for (const AnalyserTotalRow& total : table->totals) {
            if (column.index >= 0)
                break;
            const AnalyserColumnUse use = code == total.total       ? AnalyserColumnTotal
                                          : code == total.beginning ? AnalyserColumnTotalBeginning
                                          : code == total.end       ? AnalyserColumnTotalEnd
                                                                    : AnalyserColumnStored;
            if (use == AnalyserColumnStored)
                continue;
            column.use = use;
            for (uint32_t counter : total.counters) {
                AnalyserHistoryColumn part;
                // Only the energy looks back to the record before.
                if (counterColumn(part, counter, AnalyserColumnEnergy)) {
                    part.firstUse = use == AnalyserColumnTotal;
                    column.parts.push_back(part);
                }
            }
            kept = !column.parts.empty() || use == AnalyserColumnTotalEnd;
            break;
        }
        for (const AnalyserMaximumRow& maximum : table->maxima) {
            if (column.index >= 0 || code != maximum.code)
                continue;
            column.use = AnalyserColumnMaximum;
            for (uint32_t source : maximum.sources) {
                XCVSVariable* variable = findVariableByCode(source);
                AnalyserHistoryColumn part;
                part.index = recordIndexOf(source);
                if (variable && variable->getEnabled() && part.index >= 0)
                    column.parts.push_back(part);
            }
            kept = true;
            break;
        }
        if (column.use != AnalyserColumnStored) {
            if (kept)
                columns.push_back(column);
            continue;
        }
        if (column.index >= 0) {
            column.storedFactor = storedValueFactor(code);
            storedValueInFile(file, code, column.index, column.storedFactor, column.zeroWhenPositive);
            columns.push_back(column);
            continue;
        }
        // Not stored: a derived value of a block, or a harmonics payload.
        const uint32_t blockSize = table->blockSize;
        const uint32_t base = blockSize && code < 3 * blockSize ? code / blockSize * blockSize : 0;
        for (const AnalyserDerivedRow& row : table->derived) {
            if (!blockSize || code >= 3 * blockSize || code - base != row.offset)
                continue;
            column.use = AnalyserColumnDerived;
            column.kind = row.kind;
            bool anyStored = false;
            for (int s = 0; s < 3; ++s) {
                column.sources[s] = recordIndexOf(base + row.sources[s]);
                anyStored = anyStored || column.sources[s] >= 0;
            }
            // A value none of whose sources the file holds is unknown, not 0.
            if (anyStored)
                columns.push_back(column);
            break;
        }
        std::vector<std::pair<uint32_t, int>> orderCodes;
        payloadOrderCodes(code, orderCodes);
        if (!orderCodes.empty()) {
            column.use = AnalyserColumnPayload;
            for (const std::pair<uint32_t, int>& order : orderCodes) {
                const int index = recordIndexOf(order.first);
                if (index >= 0)
                    column.orders.push_back({index, order.second});
            }
            if (!column.orders.empty())
                columns.push_back(column);
        }
    }

    std::vector<AnalyserHistoryColumn*> lookingBack;
    analyserColumnsLookingBack(columns, lookingBack);
    for (int i = first; i < file.recordCount(); ++i) {
        // A record that cannot be read (cut short, a bad check byte) lacks
        // every value: no reference moves over it, so the next row's energy
        // covers both periods.
        if (!file.readRecord(i))
            continue;
        const XCDateTime time = historyRowTime(file, dateIndex, period);
        if (!time.isValid() || time < from)
            continue;
        if (table->rowAtEndIncluded ? to < time : !(time < to))
            break;
        HistoryRecordSet::Row* row = records.findOrInsertRecord(time);
        if (!row)
            continue;
        // A row at the period's end (a table that includes it) belongs to the
        // next period too: its counters' increase is that period's, so a
        // period's energy stays the sum of its parts however it is split.
        const bool rowAtEnd = !(time < to);

        if (!lookingBack.empty()) {
            // The readings before the first row, by the running-total rule:
            // the last record before it that holds each, in this file or an
            // earlier month's.
            XCDateTime recordDate;
            file.getRecordDate(recordDate);
            std::vector<int> codes;
            for (const AnalyserHistoryColumn* c : lookingBack)
                codes.push_back(file.recordVariableCode(c->index) & 0x0FFF);
            const std::vector<double> before = stdReadingsBefore(file, i, recordDate, codes);
            for (size_t k = 0; k < lookingBack.size(); ++k) {
                lookingBack[k]->total.setReference(before[k]);
                lookingBack[k]->firstUse = false;
            }
            lookingBack.clear();
            // The current record again; should it fail now, the row waits
            // for a record that reads.
            if (!file.readRecord(i))
                continue;
        }
        // The energy (or, for a beginning column, the reading before) of a
        // counter column in this record; false when the row gets none. A
        // reading stored as the file's limit stands for a counter beyond
        // it, whose value is lost, and one stored as no value has none:
        // the record lacks it and the reference stays.
        auto counterValue = [&](AnalyserHistoryColumn& c, double& out) {
            const double current = stdRunningTotalReading(file, c.index);
            if (c.use == AnalyserColumnBeginning) {
                const bool has = c.total.hasReference();
                out = c.total.reference();
                double increment = 0.0;
                c.total.next(current, increment);
                return has;
            }
            double increment = 0.0;
            if (!c.total.next(current, increment))
                return false;
            out = increment * c.increaseFactor;
            return true;
        };

        for (size_t k = 0; k < columns.size(); ++k) {
            AnalyserHistoryColumn& c = columns[k];
            switch (c.use) {
            case AnalyserColumnStored:
                if (c.zeroWhenPositive >= 0 && file.getRecordDouble(c.zeroWhenPositive) > 0.0)
                    row->setDouble(c.cell, 0.0);
                else
                    row->setDouble(c.cell, file.getRecordDouble(c.index) * c.storedFactor);
                break;
            case AnalyserColumnDerived:
                if (c.kind == AnalyserPhaseApparent)
                    row->setDouble(c.cell,
                                   phaseApparentPower(file, c.sources[0], c.sources[1], c.sources[2]));
                else if (c.kind == AnalyserThreePhaseAverage)
                    row->setDouble(
                        c.cell, averageOfThreeRecordValues(file, c.sources[0], c.sources[1], c.sources[2]));
                else
                    row->setDouble(c.cell,
                                   sumOfThreeRecordValues(file, c.sources[0], c.sources[1], c.sources[2]));
                break;
            case AnalyserColumnPayload: {
                XCValueComplexARM spectrum;
                for (const std::pair<int, int>& order : c.orders)
                    spectrum.addHarmonic(file.getRecordDouble(order.first), order.second);
                XCValue value;
                value.setComplex(spectrum);
                row->setValue(c.cell, value);
                break;
            }
            case AnalyserColumnEnd:
                row->setDouble(c.cell, file.getRecordDouble(c.index));
                break;
            case AnalyserColumnEnergy:
            case AnalyserColumnBeginning: {
                double value = 0.0;
                if (!rowAtEnd && counterValue(c, value))
                    row->setDouble(c.cell, value);
                break;
            }
            case AnalyserColumnTotal: {
                if (rowAtEnd)
                    break;
                // Every part moves on, also when another has no energy.
                double sum = 0.0;
                bool complete = true;
                for (AnalyserHistoryColumn& part : c.parts) {
                    double value = 0.0;
                    if (counterValue(part, value))
                        sum += value;
                    else
                        complete = false;
                }
                if (complete)
                    row->setDouble(c.cell, sum);
                break;
            }
            case AnalyserColumnTotalBeginning: {
                double sum = 0.0;
                for (AnalyserHistoryColumn& part : c.parts) {
                    sum += part.base;
                    part.base = file.getRecordDouble(part.index);
                }
                if (!c.firstUse)
                    row->setDouble(c.cell, sum);
                c.firstUse = false;
                break;
            }
            case AnalyserColumnTotalEnd: {
                double sum = 0.0;
                for (const AnalyserHistoryColumn& part : c.parts)
                    sum += file.getRecordDouble(part.index);
                row->setDouble(c.cell, sum);
                break;
            }
            case AnalyserColumnMaximum: {
                double largest = 0.0;
                for (const AnalyserHistoryColumn& part : c.parts) {
                    const double value = file.getRecordDouble(part.index);
                    if (value > largest)
                        largest = value;
                }
                row->setDouble(c.cell, largest);
                break;
            }
            }
        }
    }
    return true;
}
