#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "model/values/RunningTotal.h"

class XCDriver;
class XCDriverDevice;
class XCStdFile;

// What the GEPED history readers of both drivers (serial and TCP) share.

// The scales of an analyser's month file for its waveforms: the frequency
// (header 302 in tenths of a hertz, 50 Hz without it or at 0), the factors
// of the three voltages (headers 367-369, else 370-372, times the voltage
// scale of headers 467, 320, 316 and 377 or 317) and of the three currents
// (headers 373-375 times the current scale of headers 468, 321, 318 and
// 319; header 376 replaces the second current's). An absent or 0 header
// counts as 1 in each scale; a phase without its factor header has 1.
struct GepedWaveScales {
    double frequency = 50.0;
    double voltageScale = 1.0;
    double currentScale = 1.0;
    double factors[6] = {1, 1, 1, 1, 1, 1}; // V1, V2, V3, A1, A2, A3
    explicit GepedWaveScales(const XCStdFile& file);
};

// A header value of the file; false when the file has no such item.
bool gepedHeaderValue(const XCStdFile& file, int id, double& out);

// The row of a record of an open month file (its current record);
// invalid: the record is passed over.
typedef std::function<XCDateTime(XCStdFile& file, int dateIndex)> GepedRowOf;
// The row of a record closing its period of q: the start of that period,
// by the rule every history reader follows (recordRowDate), so that the
// harmonics and waveforms of a record share the row of its plain values.
GepedRowOf gepedPeriodRow(const XCTimeSpan& q);
// Fills the row of the file's current record.
typedef std::function<void(HistoryRecordSet::Row& row, XCStdFile& file)> GepedFillRow;

// The common walk of the GEPED readers: nothing requested gives 1; a file
// not open or without a date gives 0; a file whose records all lie before
// from + q or after to + q gives 1; otherwise the records from the first at
// or after from + q, each dated by rowOf: rows before `from` are passed
// over, the first at or after `to` ends the walk, the others are filled.
int gepedReadRows(HistoryRecordSet& records, bool requested, XCStdFile& file, const XCDateTime& from,
                  const XCDateTime& to, const XCTimeSpan& q, const GepedRowOf& rowOf,
                  const GepedFillRow& fill);

// The record period q of a month file: header 310 in seconds when above 0,
// else the store period.
XCTimeSpan gepedRecordPeriod(const XCStdFile& file, const XCTimeSpan& storePeriod);

// A harmonics column: the driver variable of order `firstOrder` of its
// phase's family, each further order three codes on.
struct GepedHarmonicItem {
    int cell;
    uint32_t firstCode;
    int firstOrder;
};

// The harmonic spectra (orders 2 to 50 that the file holds) of the items,
// rows dated by rowOf. As gepedReadRows.
int gepedReadHarmonics(XCDriverDevice& driver, HistoryRecordSet& records,
                       const std::vector<GepedHarmonicItem>& items, XCStdFile& file, const XCDateTime& from,
                       const XCDateTime& to, const XCTimeSpan& q, const GepedRowOf& rowOf);

// The plain reader of both drivers' record files (STD, H24, STP): each
// requested variable's stored value, the voltages from the general group
// times the file's ratio, the nominal shares, VAI and NVAI, and the
// unbalances from their components (see the serial driver). Variables are
// found by name, so a table without some of them reads the others.
int gepedReadRecordValues(XCDriverDevice& driver, HistoryRecordSet& records,
                          const std::vector<HistoryRecordSet::Requested>& items, XCStdFile& file,
                          const XCDateTime& from, const XCDateTime& to);
// Where the analyser's energy counters wrap, in stored counts: they run to
// 2,000,000 and go on at 0.
RunningTotalRollover gepedCounterRollover();
// The energy reader of both drivers: the six counters from firstCounter on
// give their consumption per record (across gepedCounterRollover), the
// next six their readings at the period's beginning and the six after
// those at its end.
int gepedReadEnergyValues(XCDriverDevice& driver, uint32_t firstCounter, HistoryRecordSet& records,
                          const std::vector<HistoryRecordSet::Requested>& items, XCStdFile& file,
                          const XCDateTime& from, const XCDateTime& to);

// The date moved by a number of milliseconds (to the microsecond).
XCDateTime gepedPlusMilliseconds(const XCDateTime& date, double ms);

// Opens the driver's month file of the kind read-only; false when it does
// not open.
bool gepedOpenMonthFile(const XCDriver& driver, XCStdFile& file, const XCDateTime& month, unsigned kind);
// Visits the first day of the month of `from` and of every following month
// up to `last`.
void gepedForEachMonth(const XCDateTime& from, const XCDateTime& last,
                       const std::function<void(const XCDateTime& month)>& visit);
