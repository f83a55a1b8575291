// The GEPEDEOLICO analyser's history: the month files that its downloads
// filled (STD and EVQ), read by groups of variables with the readers of the
// GEPED analysers, and the device events of the EVE files.
#include <vector>

#include "datafiles/XCStdFile.h"
#include "drivers/quality_analysers/GepedEventRecords.h"
#include "drivers/quality_analysers/GepedHistory.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"

namespace {

typedef XCDriverVarsTCPDeviceGEPEDEolico GepedTcpVars;
typedef std::vector<HistoryRecordSet::Requested> GepedTcpItems;

// The codes of the table that the readers group by.
const uint32_t kGepedTcpNIEE = 68;
const uint32_t kGepedTcpARMV1 = 384, kGepedTcpARMA1 = 387, kGepedTcpARMA3 = 389;
// The first voltage and current harmonic of phase 1 (order 1).
const uint32_t kGepedTcpFirstVoltageHarmonic = 78, kGepedTcpFirstCurrentHarmonic = 228;

} // namespace

// The requested variables are first sorted into five groups, since each group has a reader of its
// own, then the months are walked and a month file is opened only when one of its groups has
// items. The answers of all the readers are joined into one flag.
bool XCDriverTCPDeviceGEPEDEolico::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                                const XCDateTime& to) {
    const XCTimeSpan period = storePeriod();
    // A store period of zero or less is not handed on, so the record set then keeps the period it
    // came with.
    if (period.getTotalSeconds() > 0)
        records.lowerFirstPeriod(period);
    GepedTcpItems plain, energies, harmonics, waves, events;
    // The order of the tests matters: an item with a handle owner is read as a plain value
    // whatever its code, so its code is never compared with the ranges below. A code outside every
    // range also ends as plain.
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        const uint32_t c = r.code;
        if (r.handleOwner != 0)
            plain.push_back(r);
        else if (c >= GepedTcpVars::kCodeAE && c <= kGepedTcpNIEE)
            energies.push_back(r);
        else if (c >= kGepedTcpARMV1 && c <= kGepedTcpARMA3)
            harmonics.push_back(r);
        else if (c >= GepedTcpVars::kCodeFOXV1 && c <= GepedTcpVars::kCodeFOXA3)
            waves.push_back(r);
        else if (c == GepedTcpVars::kCodeHXEVQ)
            events.push_back(r);
        else
            plain.push_back(r);
    }
    // Nothing has been opened yet when a date is not valid, but the record set may already have
    // its first period lowered.
    if (!from.isValid() || !to.isValid())
        return false;
    int any = 0;
    // The months run to one period past the end, while the readers still get the unextended end.
    // With an end of 31 January 23:50 and a period of 15 minutes, the walk reaches 1 February
    // 00:05, so the February file is looked at too.
    gepedForEachMonth(from, to + period, [&](const XCDateTime& month) {
        if (!plain.empty() || !harmonics.empty() || !energies.empty()) {
            XCStdFile file(true);
            if (gepedOpenMonthFile(*this, file, month, STD)) {
                // The bitwise or does not short-circuit: the second and third reader run even when
                // the first has answered 1. A reader may be called with an empty list here,
                // because one filled group is enough to open the file.
                any |= readRecordValues(records, plain, file, from, to);
                any |= readHarmonics(records, harmonics, file, from, to);
                any |= readEnergyValues(records, energies, file, from, to);
            }
        }
        // Waveforms and extended events share one opened EVQ file, apart from the STD file above;
        // a month without one of the two files still gives what the other holds.
        if (!waves.empty() || !events.empty()) {
            XCStdFile file(true);
            if (gepedOpenMonthFile(*this, file, month, EVQ)) {
                any |= readEventWaveforms(records, waves, file, from, to);
                any |= readExtendedEvents(records, events, file, from, to);
            }
        }
    });
    return any != 0;
}

bool XCDriverTCPDeviceGEPEDEolico::queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                                     const XCDateTime& to) {
    return queryEventFiles(records, from, to, 0);
}

int XCDriverTCPDeviceGEPEDEolico::readRecordValues(HistoryRecordSet& records, const GepedTcpItems& items,
                                                   XCStdFile& file, const XCDateTime& from,
                                                   const XCDateTime& to) {
    return gepedReadRecordValues(*this, records, items, file, from, to);
}

int XCDriverTCPDeviceGEPEDEolico::readEnergyValues(HistoryRecordSet& records, const GepedTcpItems& items,
                                                   XCStdFile& file, const XCDateTime& from,
                                                   const XCDateTime& to) {
    return gepedReadEnergyValues(*this, GepedTcpVars::kCodeAE, records, items, file, from, to);
}

// Turns a request for a whole harmonic spectrum into the code of its first harmonic, then leaves
// the reading to the shared reader.
int XCDriverTCPDeviceGEPEDEolico::readHarmonics(HistoryRecordSet& records, const GepedTcpItems& items,
                                                XCStdFile& file, const XCDateTime& from,
                                                const XCDateTime& to) {
    std::vector<GepedHarmonicItem> harmonics;
    for (const HistoryRecordSet::Requested& r : items) {
        // Codes 384 to 386 are the voltages and 387 to 389 the currents, both in phase order, so
        // the remainder is the phase from 0. Code 388 gives (388 - 384) % 3 = 1 and starts at 228
        // + 1 = 229; code 385 also gives 1 and starts at 78 + 1 = 79.
        const uint32_t p = (r.code - kGepedTcpARMV1) % 3;
        harmonics.push_back(
            {r.cell,
             (r.code < kGepedTcpARMA1 ? kGepedTcpFirstVoltageHarmonic : kGepedTcpFirstCurrentHarmonic) + p,
             1});
    }
    // The period is asked of the open file, with the store period handed along; a file that is not
    // open cannot be asked, so the store period stands in.
    const XCTimeSpan q = file.isOpen() ? gepedRecordPeriod(file, storePeriod()) : storePeriod();
    return gepedReadHarmonics(*this, records, harmonics, file, from, to, q, gepedPeriodRow(q));
}

int XCDriverTCPDeviceGEPEDEolico::readExtendedEvents(HistoryRecordSet& records, const GepedTcpItems& items,
                                                     XCStdFile& file, const XCDateTime& from,
                                                     const XCDateTime& to) {
    return gepedReadExtendedEvents(records, items, file, from, to);
}

int XCDriverTCPDeviceGEPEDEolico::readEventWaveforms(HistoryRecordSet& records, const GepedTcpItems& items,
                                                     XCStdFile& file, const XCDateTime& from,
                                                     const XCDateTime& to) {
    // Channels count from 1 and stay in step with the items: channels[i] belongs to items[i]. The
    // code of FOXV1 itself gives channel 1, the next code 2.
    std::vector<int> channels;
    for (const HistoryRecordSet::Requested& r : items)
        channels.push_back(static_cast<int>(r.code - GepedTcpVars::kCodeFOXV1) + 1);
    return gepedReadEventWaveforms(records, items, channels, file, from, to);
}
