#pragma once

#include <vector>

#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/time/XCDateTime.h"

class XCDriverDevice;
class XCStdFile;

// The quality-event records of the GEPEDEOLICO analyser (its EVQ files),
// whose waveforms travel in each record's sample block (extra values of
// kind 2: the numbers a, c, b and d and one vector of 16-bit samples per
// channel, 1 to 3 the voltages, 4 to 6 the currents).

// Moves the start of a sag (event kind 1) a quarter cycle earlier when the
// voltage of its first phase was already below the analyser's sag level
// over the cycle before the recorded start, and shortens the duration by
// a quarter cycle when the voltage of its second phase was back above that
// level over the cycle after the recorded end. The file is positioned on
// the record; its sample block follows a moved start (a and d less 0.5).
// A record of another kind, without a sample block or whose numbers would
// divide by zero or put a window outside the samples is left as it is.
void refineEventStart(XCStdFile& file, XCDateTime& eventTime, double& durationMs);

// History readers of an open EVQ month file (1 done, also when nothing is
// requested or nothing lies in the period; 0 the file is not open or
// without dates), rows at each record's own date with its milliseconds:
// the extended events (HXEVQ) and the event waveforms of the channels
// (FOXV1 to FOXA3, `channels` 1 to 6 in the order of the items).
int gepedReadExtendedEvents(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                            XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
int gepedReadEventWaveforms(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                            const std::vector<int>& channels, XCStdFile& file, const XCDateTime& from,
                            const XCDateTime& to);
