// The TUJEK and REZI history reader: one month's TVF file (TUJEK) or TVV
// file (REZI) read back into a record set.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "datafiles/RecordRowDate.h"
#include "datafiles/XCTvfFile.h"
#include "datafiles/XCTvvFile.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceTUJEK.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexARM.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTUJEK TujekHistoryTable;

// The device counts energies in watt-hours; the driver stores them as
// kilowatt-hour doubles, one count being 0.001.
const double kTujekStoredCount = 0.001;
const int kTujekDoubleFieldType = -8;
const int kTujekIntegerFieldType = -1;
// Rows fall on multiples of 5 seconds.
const int kTujekRowStepSeconds = 5;

enum TujekColumnUse {
    TujekColumnStored,    // the stored value
    TujekColumnEnergy,    // the counter's increase over the record period
    TujekColumnBeginning, // the counter at the start of the period
    TujekColumnEnd,       // the counter at the end of the period
    TujekColumnPayload    // the stored harmonic orders of one phase
};

struct TujekHistoryField {
    int id = -1;
    int type = -1;
};

// A requested column and what it reads; each counter column keeps its own
// base, so a channel counter and a sub-channel counter asked in one query
// never share one.
struct TujekHistoryColumn {
    int cell = 0;
    TujekColumnUse use = TujekColumnStored;
    // The stored field; the counter's field for beginning and end readings.
    TujekHistoryField field;
    // A channel counter (not a sub-channel one): older files may hold it
    // as a 4-byte integer of device counts.
    bool channelCounter = false;
    // The counter's maximum in device counts.
    double maximumCounts = 0.0;
    // The counter's readings as a running total.
    RunningTotal total{RunningTotalRollover{}};
    // Payload: the order and the field of each stored harmonic.
    std::vector<std::pair<int, TujekHistoryField>> orders;
};

int tujekFieldSize(const XCTvfFile& file, int id) {
    return file.fieldSize(id);
}
int tujekFieldSize(const XCTvvFile&, int) {
    return 0;
}

// A counter of the current record and the size of one count in the unit it
// was read in: a channel counter stored as a double in a 4-byte TVF field
// is read as a big-endian integer of device counts.
template <typename File> bool tujekNarrowCounter(const File& file, const TujekHistoryColumn& c) {
    return c.channelCounter && c.field.type == kTujekDoubleFieldType && tujekFieldSize(file, c.field.id) == 4;
}

template <typename File>
bool tujekReadCounter(const File& file, const TujekHistoryColumn& c, double& value, double& count) {
    const bool narrow = tujekNarrowCounter(file, c);
    count = narrow ? 1.0 : kTujekStoredCount;
    XCValue read;
    if (!file.getRecordField(c.field.id, narrow ? kTujekIntegerFieldType : c.field.type, read))
        return false;
    value = read.getDouble();
    return true;
}

// A counter of the current record as a running total's reading: NaN when
// the record does not hold it.
template <typename File> double tujekCounterReading(const File& file, const TujekHistoryColumn& c) {
    double value = 0.0, count = 0.0;
    return tujekReadCounter(file, c, value, count) ? value : NAN;
}

// The counters' readings before record `first`, by the running-total rule.
std::vector<double> tujekReadingsBefore(XCDriverDevice& device, XCTvfFile& file, int first,
                                        const XCDateTime& date,
                                        const std::vector<XCDriverDevice::TypedField>& fields) {
    return device.tvfReadingsBefore(file, first, date, fields);
}
std::vector<double> tujekReadingsBefore(XCDriverDevice& device, XCTvvFile& file, int first,
                                        const XCDateTime& date,
                                        const std::vector<XCDriverDevice::TypedField>& fields) {
    return device.tvvReadingsBefore(file, first, date, fields);
}

// The row of the current record: its date is the end of its period (the
// record's own, the store period for a record without one), the row is the
// period's start.
template <typename File> XCDateTime tujekRowTime(const File& file, const XCTimeSpan& storePeriod) {
    XCDateTime end;
    if (!file.getRecordDate(end))
        return XCDateTime();
    const int seconds = file.recordPeriodSeconds();
    return recordRowDate(end, seconds > 0 ? XCTimeSpan(0, 0, 0, seconds, 0, 0) : storePeriod,
                         kTujekRowStepSeconds);
}

} // namespace

bool XCDriverDeviceTUJEK::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    CSyncLock history(&getFileMutex());
    if (!history.lock(0xFFFFFFFFu) || path == nullptr)
        return false;
    if (modelVariant == 1) {
        XCTvvFile file;
        if (!file.open(XCWString(path), true))
            return false;
        readTypedHistory(file, false, records, from, to);
        return true;
    }
    XCTvfFile file;
    if (!file.open(XCWString(path), true))
        return false;
    readTypedHistory(file, true, records, from, to);
    return true;
}

template <typename File>
void XCDriverDeviceTUJEK::readTypedHistory(File& file, bool tvf, HistoryRecordSet& records,
                                           const XCDateTime& from, const XCDateTime& to) {
    XCTimeSpan period;
    getStorePeriod(period);
    if (!from.isValid() || !to.isValid() || file.recordCount() <= 0)
        return;
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    if (firstDate.isValid() && lastDate.isValid() && (to + period < firstDate || lastDate < from + period))
        return;
    // A record is dated at its period's end: the first one whose period
    // starts at `from` or later.
    const int first = file.findRecord(from + period, 1);
    if (first < 0)
        return;

    auto fieldOf = [this](uint32_t code, TujekHistoryField& field) {
        XCVSVariable* variable = findVariableByCode(code);
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (store == nullptr || store->getStoreCode() <= 0)
            return false;
        field.id = store->getStoreCode();
        field.type = static_cast<int16_t>(store->getStoreType());
        return true;
    };
    // A set that asks nothing of this device gets no rows from it.
    const std::vector<HistoryRecordSet::Requested> requested = records.requestedVariables(*this);
    if (requested.empty())
        return;
    std::vector<TujekHistoryColumn> columns;
    for (const HistoryRecordSet::Requested& r : requested) {
        const uint32_t code = r.code;
        if (findVariableByCode(code) == nullptr)
            continue;
        TujekHistoryColumn c;
        c.cell = r.cell;
        bool wanted = false;
        if (code < TujekHistoryTable::kCodeVI1 &&
            code % TujekHistoryTable::kChannelSize >= TujekHistoryTable::kOffsetEnergy) {
            const uint32_t offset = code % TujekHistoryTable::kChannelSize;
            // The counter a beginning or end reading follows: 8 or 16 codes
            // before it.
            uint32_t counter = code;
            c.use = TujekColumnEnergy;
            if (offset >= TujekHistoryTable::kOffsetEnergyBegin &&
                offset < TujekHistoryTable::kOffsetEnergyEnd) {
                c.use = TujekColumnBeginning;
                counter = code - 8;
            } else if (offset >= TujekHistoryTable::kOffsetEnergyEnd &&
                       offset < TujekHistoryTable::kOffsetSubEnergy) {
                c.use = TujekColumnEnd;
                counter = code - 16;
            }
            // The channel counters NAE, NCE, NIE and NVAE have eight digits;
            // AE, CE, IE, VAE and every sub-channel counter nine.
            const uint32_t counterOffset = counter % TujekHistoryTable::kChannelSize;
            c.maximumCounts = counterOffset >= TujekHistoryTable::kOffsetEnergy + 4 &&
                                      counterOffset < TujekHistoryTable::kOffsetEnergyBegin
                                  ? 99999999.0
                                  : 999999999.0;
            c.channelCounter = isCounterCode(code);
            wanted = fieldOf(counter, c.field);
            // The maximum in the unit this file reads the counter in.
            const double count = tujekNarrowCounter(file, c) ? 1.0 : kTujekStoredCount;
            c.total = RunningTotal(
                RunningTotalRollover{c.maximumCounts * count, count, RunningTotalRollover::kFraction});
        } else if (code >= TujekHistoryTable::kCodeARMV1 && code <= TujekHistoryTable::kLastCode) {
            // Voltage (ARMV1..3) or a channel's currents (ARMC1A1..ARMC4A3):
            // orders 2 to 15 of one phase, three codes per order.
            const uint32_t group = (code - TujekHistoryTable::kCodeARMV1) / 3;
            const uint32_t phase = (code - TujekHistoryTable::kCodeARMV1) % 3;
            const uint32_t orderOne = group == 0 ? TujekHistoryTable::kCodeARM1V1
                                                 : TujekHistoryTable::kCodeARMC11A1 + 45 * (group - 1);
            c.use = TujekColumnPayload;
            for (int j = 2; j <= 15; ++j) {
                TujekHistoryField field;
                if (fieldOf(orderOne + 3 * static_cast<uint32_t>(j - 1) + phase, field))
                    c.orders.push_back({j, field});
            }
            wanted = !c.orders.empty();
        } else {
            c.use = TujekColumnStored;
            wanted = fieldOf(code, c.field);
        }
        if (wanted)
            columns.push_back(c);
    }

    // The counter columns, whose first row's reference is the last
    // reading before it, in this file or an earlier month's.
    std::vector<TujekHistoryColumn*> lookingBack;
    std::vector<TypedField> fields;
    for (TujekHistoryColumn& c : columns)
        if (c.use == TujekColumnEnergy || c.use == TujekColumnBeginning) {
            lookingBack.push_back(&c);
            fields.push_back({c.field.id, c.field.type, c.channelCounter});
        }

    for (int i = first, n = file.recordCount(); i < n; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime row = tujekRowTime(file, period);
        if (!row.isValid() || row < from)
            continue;
        if (!(row < to))
            break;
        HistoryRecordSet::Row* target = records.findOrInsertRecord(row);
        if (target == nullptr)
            continue;
        if (!lookingBack.empty()) {
            XCDateTime recordDate;
            file.getRecordDate(recordDate);
            const std::vector<double> before = tujekReadingsBefore(*this, file, i, recordDate, fields);
            for (size_t k = 0; k < lookingBack.size(); ++k)
                lookingBack[k]->total.setReference(before[k]);
            lookingBack.clear();
            if (!file.readRecord(i))
                continue;
        }
        for (TujekHistoryColumn& c : columns) {
            double current = 0.0, count = 0.0;
            switch (c.use) {
            case TujekColumnStored: {
                // A field the record cannot give leaves the cell absent.
                XCValue value;
                if (file.getRecordField(c.field.id, c.field.type, value))
                    target->setDouble(c.cell, value.getDouble());
                break;
            }
            case TujekColumnEnd:
                if (tujekReadCounter(file, c, current, count))
                    target->setDouble(c.cell, current);
                break;
            case TujekColumnPayload: {
                XCValueComplexARM spectrum;
                bool any = false;
                for (const std::pair<int, TujekHistoryField>& order : c.orders) {
                    XCValue value;
                    if (file.getRecordField(order.second.id, order.second.type, value)) {
                        spectrum.addHarmonic(value.getDouble(), order.first);
                        any = true;
                    }
                }
                if (any) {
                    XCValue value;
                    value.setComplex(spectrum);
                    target->setValue(c.cell, value);
                }
                break;
            }
            case TujekColumnBeginning: {
                if (c.total.hasReference())
                    target->setDouble(c.cell, c.total.reference());
                double increment = 0.0;
                c.total.next(tujekCounterReading(file, c), increment);
                break;
            }
            case TujekColumnEnergy: {
                // A reading that cannot be made keeps the reference: the
                // next row's energy covers both periods. A fall that is no
                // wrap is a reset: no energy for this row.
                double increment = 0.0;
                if (c.total.next(tujekCounterReading(file, c), increment))
                    target->setDouble(c.cell, increment);
                break;
            }
            }
        }
    }
}
