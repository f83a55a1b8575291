// The device base's readers of power-quality history: the long-term flicker
// computed from the short-term flicker records of the STD files, and the
// quality events of the evq files, as the analysers that keep both read
// them.

#include <cmath>
#include <deque>
#include <vector>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverDevice.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplex.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

const size_t kQualityPathSize = 1024;
const unsigned kQualityStdKind = 0;

// The record and header items of the analysers' own files.
const int kQualityFlickerFlags = 366;
// The event word packs three fields: bits 0 to 3 the event type, bit 11 the forced end, bits 12 to
// 15 the zero-based phase. For example, 0x1802 is type 2, forced end, phase 1.
const int kQualityEventWord = 342;
const int kQualityEventSamples = 343;
const int kQualityEventLength = 344;
// The order matters: readQualityEventRows picks a level by its position in these arrays, and both
// layouts must list the same meanings.
const int kQualityLevels[4] = {345, 346, 347, 348};      // value, value of a short event, mean, before
const int kQualityOlderLevels[4] = {382, 383, 384, 385}; // the same in the older layout
const int kQualityNominals[3] = {363, 364, 365};
const int kQualityOlderNominals[3] = {386, 387, 388};

// The flicker window: two hours of short-term values.
const int kQualityFlickerWindowSeconds = 7200;

// A header value of the file; false when the file has no such item.
bool qualityHeaderValue(const XCStdFile& file, int id, double& out) {
    // When the item is missing, `out` keeps what the caller put there; the nominal lookup below
    // relies on this to try a second item and then a default.
    const int i = file.findHeaderVariable(id);
    if (i < 0)
        return false;
    XCValue value;
    file.getHeaderValue(i, value);
    out = value.getDouble();
    return true;
}

// The record variable of the first code the file holds; -1 when neither.
int qualityFirstRecordVariable(const XCStdFile& file, int first, int second) {
    const int i = file.findRecordVariable(first);
    return i >= 0 ? i : file.findRecordVariable(second);
}

// One short-term flicker sample of a phase's window.
struct QualityFlickerSample {
    XCDateTime date;
    double pst;
    int flags;
};

// The record index of the driver variable's store code in the file; -1.
int qualityStoredIndex(XCDriverDevice& driver, const XCStdFile& file, uint32_t code) {
    // A variable that is unknown, has no store info or has a negative store code counts as not
    // stored. The sign is tested before masking, since the low 16 bits of a negative code would
    // look like a valid item.
    XCVSVariable* variable = driver.findVariableByCode(code);
    const XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
    return store && store->getStoreCode() >= 0 ? file.findRecordVariable(store->getStoreCode() & 0xFFFF) : -1;
}

} // namespace

// Walks the monthly files with one sliding window of short-term samples per requested item, and
// from `from` on puts a computed value in the row of each usable record. The result tells whether
// a file overlapping the range was found, not whether it gave rows; invalid limits give false.
bool XCDriverDevice::readLongTermFlickerRows(HistoryRecordSet& records,
                                             const std::vector<HistoryRecordSet::Requested>& items,
                                             const XCDateTime& from, const XCDateTime& to,
                                             bool unstoredOnly) {
    if (!from.isValid() || !to.isValid())
        return false;
    // With a period of 600 seconds a full window holds 7200 / 600 = 12 samples.
    const int storeSeconds = storePeriod().getTotalSeconds();
    // The samples a full window holds; a store period of 0 gives none.
    const int expected = storeSeconds > 0 ? kQualityFlickerWindowSeconds / storeSeconds : 0;
    const XCTimeSpan window(0, 0, 0, kQualityFlickerWindowSeconds, 0, 0);
    // The samples of the two hours before `from` fill the window too, so the
    // first rows are computed over a full window when the files hold one.
    const XCDateTime searchFrom = from - window + XCTimeSpan(0, 0, 0, 1, 0, 0);
    // The windows live outside the month loop, so samples read from one month's file still count
    // in the first values of the next.
    std::vector<std::deque<QualityFlickerSample>> windows(items.size());
    bool any = false;
    for (XCDateTime month = dataFileMonth(searchFrom, 0); month.isValid() && month <= to;
         month = dataFileMonth(month, 1)) {
        wchar_t path[kQualityPathSize];
        path[0] = 0;
        getDataFilePath(path, kQualityPathSize, month, kQualityStdKind);
        XCStdFile file(true);
        if (!path[0] || !file.open(XCWString(path), true))
            continue;
        const int dateIndex = file.findRecordVariable(kDateVariable);
        if (dateIndex < 0)
            continue;
        // The file's own period wins over the device's when header item 310 is present and the
        // period is positive, because the records are spaced by what was in force when the file
        // was written.
        XCTimeSpan period = storePeriod();
        if (file.findHeaderVariable(310) >= 0 && file.getPeriod().getTotalSeconds() > 0)
            period = file.getPeriod();
        const XCDateTime firstDate = file.firstRecordDate();
        const XCDateTime lastDate = file.lastRecordDate();
        if (firstDate.isValid() && lastDate.isValid() &&
            (to + period < firstDate || lastDate < from + period))
            continue;
        any = true;
        // The short-term flicker of each item's phase in this file; none for
        // an item the file keeps itself when only unstored ones are read.
        std::vector<int> pstIndex(items.size(), -1);
        // An index of -1 makes the record loop pass over the item. The short-term value is looked
        // up under the variable code three below that of the requested item.
        for (size_t k = 0; k < items.size(); ++k)
            if (!unstoredOnly || qualityStoredIndex(*this, file, items[k].code) < 0)
                pstIndex[k] = qualityStoredIndex(*this, file, items[k].code - 3);
        const int flagsIndex = file.findRecordVariable(kQualityFlickerFlags);
        // A negative result means no record is late enough; starting at the record count then
        // leaves the loop empty.
        const int first = findFirstStdRecordAtOrAfter(file, searchFrom);
        for (int i = first < 0 ? file.recordCount() : first, n = file.recordCount(); i < n; ++i) {
            if (!file.readRecord(i))
                continue;
            const XCDateTime d = historyRowTime(file, dateIndex, period);
            if (!d.isValid())
                continue;
            // The end is exclusive, and the first record at or past `to` ends the whole read,
            // later months included. This depends on records and files coming in time order.
            if (!(d < to))
                return any;
            const int flags =
                flagsIndex >= 0 ? static_cast<int>(file.getRecordInteger(flagsIndex) & 0xFFFF) : 0;
            for (size_t k = 0; k < items.size(); ++k) {
                if (pstIndex[k] < 0)
                    continue;
                std::deque<QualityFlickerSample>& samples = windows[k];
                samples.push_back({d, file.getRecordDouble(pstIndex[k]), flags});
                // The comparison is strict: with ten-minute samples, 12:00 keeps 10:10 to 12:00,
                // twelve values, and drops 10:00. The sample just added has an age of zero and
                // stays, so the count used as divisor below is at least 1.
                while (!samples.empty() && !(d - samples.front().date < window))
                    samples.pop_front();
                // Earlier samples have now filled the window but produce no row of their own.
                if (d < from)
                    continue;
                // The long-term value is the cube root of the mean cube, so high samples weigh
                // more: 1.0 and 2.0 give (1 + 8) / 2 = 4.5 and a result of about 1.65, not 1.5.
                double cubes = 0.0;
                int ored = 0;
                bool gap = false;
                for (size_t s = 0; s < samples.size(); ++s) {
                    cubes += samples[s].pst * samples[s].pst * samples[s].pst;
                    ored |= samples[s].flags;
                    // Spacing shorter than the period sets the gap mark as well as longer spacing.
                    if (s > 0 &&
                        (samples[s].date - samples[s - 1].date).getTotalSeconds() != period.getTotalSeconds())
                        gap = true;
                }
                const int count = static_cast<int>(samples.size());
                // The word starts with the sample count: 1 for too few, 2 for too many, 0 for
                // exact. Nine of twelve samples with a hole between them give 1 | 4 = 5.
                int word = count < expected ? 1 : count > expected ? 2 : 0;
                if (gap)
                    word |= 4;
                // A flag set on a single sample marks the whole window. The sample bits 1, 2, 4
                // and 8 move to 64, 8, 16 and 32, clear of the count and gap bits; combined flags
                // of 5 add 64 + 16 = 80.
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
                // Items computed for the same date share a row, each in its own cell; without a
                // row the value is dropped.
                if (HistoryRecordSet::Row* row = records.findOrInsertRecord(d))
                    row->setValue(items[k].cell, value);
            }
        }
    }
    return any;
}

// Decodes the events of one already open file into the columns of the matching phase. False means
// the file is not open or lacks its date or event word item; a file with no event in the range
// still gives true.
bool XCDriverDevice::readQualityEventRows(HistoryRecordSet& records,
                                          const std::vector<QualityEventColumn>& columns, XCStdFile& file,
                                          const XCDateTime& from, const XCDateTime& to,
                                          const QualityEventWaveform& waveform) {
    if (!file.isOpen())
        return false;
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    // If either date is invalid this shortcut is skipped and the date tests in the record loop
    // decide.
    if (firstDate.isValid() && lastDate.isValid() && (to < firstDate || lastDate < from))
        return true;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    const int wordIndex = file.findRecordVariable(kQualityEventWord);
    if (dateIndex < 0 || wordIndex < 0)
        return false;
    // The newer layout keeps the squares of the levels: its values are
    // square-rooted.
    bool squared = false;
    int levels[4];
    // Each level falls back to the older item separately, but one newer item is enough to treat
    // all four levels as squares.
    for (int k = 0; k < 4; ++k) {
        levels[k] = qualityFirstRecordVariable(file, kQualityLevels[k], kQualityOlderLevels[k]);
        squared = squared || file.findRecordVariable(kQualityLevels[k]) >= 0;
    }
    double nominals[3];
    for (int p = 0; p < 3; ++p) {
        squared = squared || file.findHeaderVariable(kQualityNominals[p]) >= 0;
        double value = 0.0;
        // If neither layout has the nominal, `value` is still 0 and the divisor becomes 1.0, which
        // avoids a division by zero and leaves the level unscaled.
        if (!qualityHeaderValue(file, kQualityNominals[p], value))
            qualityHeaderValue(file, kQualityOlderNominals[p], value);
        nominals[p] = value != 0.0 ? value : 1.0;
    }
    const int samplesIndex = file.findRecordVariable(kQualityEventSamples);
    const int lengthIndex = file.findRecordVariable(kQualityEventLength);
    const int first = findFirstStdRecordAtOrAfter(file, from);
    for (int i = first < 0 ? file.recordCount() : first, n = file.recordCount(); i < n; ++i) {
        XCDateTime date;
        if (!file.readRecord(i) || !file.getRecordDate(date) || !date.isValid() || date < from)
            continue;
        if (!(date < to))
            break;
        const int word = static_cast<int>(file.getRecordInteger(wordIndex));
        const int phase = (word >> 12) & 0xF;
        const int eventType = word & 0xF;
        // Gives a level of the current record as a percentage of its phase's nominal, so it must
        // run while that record is loaded. The division comes before the root: a ratio of 0.81
        // gives 90 in the newer layout and 81 in the older. A missing item, a phase above 2 or a
        // negative ratio gives 0, which also keeps the root from a negative operand.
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
        // The duration is the length divided by a fifth of the samples item, times 1000: a length
        // of 512 with 1280 samples gives 512 / 256 * 1000 = 2000. It stays 0 when an item is
        // missing or the samples are zero.
        if (samplesIndex >= 0 && lengthIndex >= 0) {
            const double samples = file.getRecordDouble(samplesIndex);
            if (samples != 0.0)
                duration = file.getRecordDouble(lengthIndex) / (samples / 5.0) * 1000.0;
        }
        for (const QualityEventColumn& column : columns) {
            if (phase != column.phase)
                continue;
            XCValueComplexEVQ event;
            // Columns count phases from 0, the stored event from 1.
            event.phase = column.phase + 1;
            event.endForced = (word >> 11) & 1;
            event.eventType = eventType;
            // Types 0 and 1 take the short event's value at position 1; higher types take position
            // 0.
            event.value = level(eventType > 1 ? 0 : 1);
            event.averageValue = level(2);
            event.previousValue = level(3);
            event.duration = duration;
            // A column that wants the waveform gets no entry when there is no callback or the
            // callback returns false; other columns of the same phase are still filled.
            if (column.waveform && (!waveform || !waveform(event, file, date)))
                continue;
            XCValue value;
            value.setComplex(event);
            if (HistoryRecordSet::Row* row = records.findOrInsertRecord(date))
                row->setValue(column.cell, value);
        }
    }
    return true;
}
