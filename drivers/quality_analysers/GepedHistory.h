#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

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

// The date moved by a number of milliseconds (to the microsecond).
XCDateTime gepedPlusMilliseconds(const XCDateTime& date, double ms);
