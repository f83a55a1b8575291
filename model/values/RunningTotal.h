#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// The one rule by which a history reader turns the readings of a running
// total (a meter's energy, a pulse count, a calculated counter) into the
// increments of its records, whatever file kind holds them:
// - each reading is measured against the last earlier reading that held a
//   value; a record that lacks the value (the no-value mark, NaN, a field
//   the record does not have) adds nothing and leaves that reference as it
//   is, so a period's energy is the sum of its parts however it is split;
// - a reading below its reference wrapped when the reference was above the
//   rollover fraction of a maximum and not above that maximum: it adds what
//   was left to the maximum, one counted unit and the reading; otherwise
//   the total was reset (a reference above every maximum included), which
//   adds nothing and makes the reading the new reference. A total that may
//   wrap at one of several maxima tries them in order;
// - the reading before a period is looked for back to the files of
//   kRunningTotalMonthsBack months before the period's.
// Callers give a missing reading as NaN.

// How many months before a period's own every reader looks back for the
// reading before it.
constexpr int kRunningTotalMonthsBack = 11;

// Where a running total begins again.
struct RunningTotalRollover {
    // Past this share of the maximum a falling reading wrapped.
    static constexpr double kFraction = 0.98;

    double maximum = 0.0; // the highest reading; 0 or less: it never wraps
    double unit = 1.0;    // one counted unit: the step from the maximum to 0
    double fraction = kFraction;
};

// One running total being read, record after record.
class RunningTotal {
public:
    explicit RunningTotal(const RunningTotalRollover& rollover) : m_rollovers(1, rollover) {}
    // A total that wraps at the first of `rollovers` whose band holds its
    // reference; none: it never wraps.
    explicit RunningTotal(std::vector<RunningTotalRollover> rollovers) : m_rollovers(std::move(rollovers)) {}

    // The growth from `previous` to `reading` into `increment`; false for a
    // reset, which adds nothing.
    static bool increment(double previous, double reading, const RunningTotalRollover& rollover,
                          double& increment);
    // The same for a total that may wrap at one of several maxima: the first
    // whose band (fraction × maximum, maximum] holds `previous`.
    static bool increment(double previous, double reading, const std::vector<RunningTotalRollover>& rollovers,
                          double& increment);

    // The reading before the first one read; a missing one (NaN) leaves
    // the total without a reference.
    void setReference(double reading);
    bool hasReference() const { return m_hasReference; }
    double reference() const { return m_reference; }
    // The total has no reference: its next reading only becomes it.
    void forget() { m_hasReference = false; }

    // The next reading: true with its increment over the reference; false
    // when it adds nothing (it is missing, it is the first one, or the total
    // was reset). Every reading that holds a value becomes the reference.
    bool next(double reading, double& increment);

private:
    std::vector<RunningTotalRollover> m_rollovers;
    bool m_hasReference = false;
    double m_reference = 0.0;
};

// How a reader walks back through its own files to find the readings
// before a period's first record. Records are numbered in date order; the
// file `back` months before the one being read is 1 for the month before.
struct RunningTotalFiles {
    // Opens the file `back` months before and gives its number of records;
    // -1 when it does not exist or cannot be opened (0 may be given for a
    // file that holds none of the readings looked for).
    std::function<int(int back)> openMonthBefore;
    // Reads record `index` of the file opened last (the file being read
    // before any call of openMonthBefore); false when it cannot be read.
    std::function<bool(int index)> readRecord;
    // Column `column`'s reading in the record read last; NaN when the
    // record does not hold it.
    std::function<double(std::size_t column)> reading;
};

// For every column of `readings` that is NaN: the last reading before
// record `first` of the file being read that holds a value, from the
// records before it, then from each earlier month's file up to `months`
// months back. Columns found nowhere stay NaN; the others are left alone.
// The file being read may be left at another record.
void findRunningTotalReadingsBefore(const RunningTotalFiles& files, int first, int months,
                                    std::vector<double>& readings);
