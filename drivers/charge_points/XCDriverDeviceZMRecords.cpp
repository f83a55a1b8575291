// The ZM charge point's data files: the STD file of its counters and
// powers, the charge file of its finished charges, and the history read
// from both.

#include "datafiles/StdFileLayout.h"
#include "datafiles/VirtualFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "drivers/charge_points/XCDriverDeviceZM.h"
#include "drivers/charge_points/XCDriverVarsDeviceZM.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"

namespace {

typedef XCDriverVarsDeviceZM ZmVars;

// Selects the month's charge file in getDataFilePath, as kStdKind selects its STD file.
const unsigned kZmChargeKind = 14;
const size_t kZmPathSize = 1024;
// The history reader's marks of a counter's value at the start (end) of a
// row's period.
const uint32_t kZmStartOfPeriod = 1u << 16;
const uint32_t kZmEndOfPeriod = 1u << 17;
// The energy counters count to 999999999 and start again at 0.
const double kZmCounterMaximum = 999999999.0;

// The two plugs' charge codes are consecutive. They alone are read from the charge files; every
// other requested code goes to the STD files.
bool zmIsChargeCode(uint32_t code) {
    return code == ZmVars::kTMEKES || code == ZmVars::kTMEKES + 1;
}

bool zmRecordIsPlugCode(uint32_t code, uint32_t first) {
    return code == first || code == first + 1;
}

} // namespace

bool XCDriverDeviceZM::createStdFile(const XCWString& path) {
    return createChargeStdFile("DrvZM", path);
}

bool XCDriverDeviceZM::createVirtualFile(const XCWString& path) {
    return createChargeVirtualFile(path);
}

bool XCDriverDeviceZM::queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) {
    // Shortens rows to the store period: a record period of 60 minutes over a store period of 15
    // becomes 15, while one of 5 stays 5. This is done even when the dates are then refused.
    if (storePeriod().getTotalSeconds() < records.getRecordPeriod().getTotalSeconds())
        records.setRecordPeriod(storePeriod());
    if (!from.isValid() || !to.isValid())
        return false;
    std::vector<HistoryRecordSet::Requested> stored, charges;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(*this))
        (zmIsChargeCode(requested.code) ? charges : stored).push_back(requested);
    bool any = false;
    wchar_t path[kZmPathSize];
    // The search runs one store period past the end, so a month that begins just after `to` is
    // visited too. With `to` at 23:50 on 31 January and a period of 15 minutes, the limit is 00:05
    // on 1 February.
    const XCDateTime last = to + storePeriod();
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        if (!stored.empty()) {
            // The buffer serves both file kinds of every month, so it is emptied before each use;
            // a path still empty afterwards means there is no file to open.
            path[0] = 0;
            getDataFilePath(path, kZmPathSize, month, kStdKind);
            XCStdFile file(true);
            if (path[0] && file.open(XCWString(path), true) &&
                loadStdRecords(records, stored, file, from, to))
                any = true;
        }
        if (!charges.empty()) {
            path[0] = 0;
            getDataFilePath(path, kZmPathSize, month, kZmChargeKind);
            if (path[0] && loadChargeRecords(records, charges, from, to, path))
                any = true;
        }
    }
    // True once a single month's file delivered; months whose file cannot be read are passed over,
    // and an empty request gives false.
    return any;
}

bool XCDriverDeviceZM::loadStdRecords(HistoryRecordSet& records,
                                      const std::vector<HistoryRecordSet::Requested>& requested,
                                      XCStdFile& file, const XCDateTime& from, const XCDateTime& to) {
    if (requested.empty())
        return true;
    // The counters give their increase per period, or their readings at its
    // start (AE<n>B) and end (AE<n>E); the powers their stored value.
    std::vector<HistoryRecordSet::Requested> counters, plain;
    // Entries are taken by value because their code is rewritten below, while the caller passes
    // the same list again for the next month.
    for (HistoryRecordSet::Requested entry : requested) {
        if (zmRecordIsPlugCode(entry.code, ZmVars::kAE)) {
            counters.push_back(entry);
        } else if (zmRecordIsPlugCode(entry.code, ZmVars::kAEB)) {
            // For plug 2, kAEB + 1 becomes kAE + 1 with bit 16 set: the counter itself is what
            // gets looked up, and the mark asks for its start reading. This works only while the
            // codes themselves stay below 65536.
            entry.code = (entry.code - ZmVars::kAEB + ZmVars::kAE) | kZmStartOfPeriod;
            counters.push_back(entry);
        } else if (zmRecordIsPlugCode(entry.code, ZmVars::kAEE)) {
            entry.code = (entry.code - ZmVars::kAEE + ZmVars::kAE) | kZmEndOfPeriod;
            counters.push_back(entry);
        } else {
            plain.push_back(entry);
        }
    }
    // Both groups are tried: each fill call stands to the left of &&, so a failed counter pass
    // lowers the result without skipping the powers.
    bool done = true;
    if (!counters.empty())
        done = fillHistoryRowsWithCodes(records, counters, file, from, to, kZmCounterMaximum,
                                        RunningTotalRollover::kFraction) &&
               done;
    if (!plain.empty())
        done = fillHistoryRows(records, plain, file, from, to) && done;
    return done;
}

bool XCDriverDeviceZM::loadChargeRecords(HistoryRecordSet& records,
                                         const std::vector<HistoryRecordSet::Requested>& requested,
                                         const XCDateTime& from, const XCDateTime& to, const wchar_t* path) {
    if (requested.empty())
        return true;
    return readPlugChargeRecords(records, requested, ZmVars::kTMEKES, from, to, path);
}
