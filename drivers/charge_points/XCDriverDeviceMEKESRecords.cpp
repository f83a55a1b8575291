// The MEKES charge point's data files: the STD file of its counters and
// powers, the ".mekes" file of its charge records, and the history read
// from both.

#include <cwchar>

#include "datafiles/StdFileLayout.h"
#include "datafiles/VirtualFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/XCVirtualFile.h"
#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/charge_points/XCDriverVarsDeviceMEKES.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCChargeUserSelection.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceMEKES MekesVars;

const unsigned kMekesChargeKind = 14;
const size_t kMekesPathSize = 1024;
// The history reader's marks of a counter's value at the start (end) of a
// row's period.
const uint32_t kMekesStartOfPeriod = 1u << 16;
const uint32_t kMekesEndOfPeriod = 1u << 17;
// The energy counters count to 999999999 and start again at 0.
const double kMekesCounterMaximum = 999999999.0;

bool mekesIsChargeCode(uint32_t code) {
    return code >= MekesVars::kTMEKES && code < MekesVars::kTMEKES + MekesVars::kMaxPlugs;
}

} // namespace

bool XCDriverDeviceMEKES::createStdFile(const XCWString& path) {
    return createChargeStdFile("DrvMEKES", path);
}

bool XCDriverDeviceMEKES::createVirtualFile(const XCWString& path) {
    return createChargeVirtualFile(path);
}

// ---------------------------------------------------------- charge records

bool XCDriverDeviceMEKES::writeChargeRecord(int plug) {
    if (plug < 1 || plug > kMaxPlugs || !isHistoric())
        return false;
    auto dateOf = [this, plug](uint32_t group, XCDateTime& out) {
        XCVSVariable* variable = plugVariable(group, plug);
        double seconds = 0.0;
        if (variable == nullptr || variable->getValueStatus() == 0)
            return false;
        variable->getValueDouble(seconds);
        out.fromUnixTime(seconds);
        return out.isValid();
    };
    XCDateTime request, begin, end;
    if (!dateOf(MekesVars::kREQUESTDATE, request) || !dateOf(MekesVars::kBEGINDATE, begin) ||
        !dateOf(MekesVars::kENDDATE, end))
        return false;
    const double tag = plugValue(MekesVars::kRESERVED, plug);
    if (tag == 0.0)
        return false;
    const double values[] = {static_cast<double>(plug),
                             end.toUnixTime(),
                             request.toUnixTime(),
                             plugValue(MekesVars::kAEP, plug),
                             tag,
                             plugValue(MekesVars::kSERIAL, plug)};
    return writePlugChargeRecord(plug, kMaxPlugs, begin, values);
}

bool XCDriverDeviceMEKES::readChargeRecordFile(HistoryRecordSet& records,
                                               const std::vector<HistoryRecordSet::Requested>& charges,
                                               const XCDateTime& from, const XCDateTime& to,
                                               const wchar_t* path) {
    return readPlugChargeRecords(records, charges, MekesVars::kTMEKES, from, to, path);
}

// ----------------------------------------------------------------- history

bool XCDriverDeviceMEKES::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    if (storePeriod().getTotalSeconds() < records.getRecordPeriod().getTotalSeconds())
        records.setRecordPeriod(storePeriod());
    if (!from.isValid() || !to.isValid())
        return false;
    std::vector<HistoryRecordSet::Requested> counters, charges;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(*this))
        (mekesIsChargeCode(requested.code) ? charges : counters).push_back(requested);
    bool any = false;
    wchar_t path[kMekesPathSize];
    const XCDateTime last = to + storePeriod();
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        if (!counters.empty()) {
            path[0] = 0;
            getDataFilePath(path, kMekesPathSize, month, kStdKind);
            if (path[0] && readHistoryFile(records, from, to, path))
                any = true;
        }
        if (!charges.empty()) {
            path[0] = 0;
            getDataFilePath(path, kMekesPathSize, month, kMekesChargeKind);
            if (path[0] && readChargeRecordFile(records, charges, from, to, path))
                any = true;
        }
    }
    return any;
}

bool XCDriverDeviceMEKES::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    XCStdFile file(true);
    if (!path || !file.open(XCWString(path), true) || file.findRecordVariable(kDateVariable) < 0)
        return false;
    // AE<p>B and AE<p>E are the counter AE<p> at the start and the end of a
    // row's period.
    std::vector<HistoryRecordSet::Requested> requested;
    for (HistoryRecordSet::Requested entry : records.requestedVariables(*this)) {
        if (mekesIsChargeCode(entry.code))
            continue;
        if (entry.code >= MekesVars::kAEB && entry.code < MekesVars::kAEB + kMaxPlugs)
            entry.code = (entry.code - MekesVars::kAEB + MekesVars::kAE) | kMekesStartOfPeriod;
        else if (entry.code >= MekesVars::kAEE && entry.code < MekesVars::kAEE + kMaxPlugs)
            entry.code = (entry.code - MekesVars::kAEE + MekesVars::kAE) | kMekesEndOfPeriod;
        requested.push_back(entry);
    }
    return fillHistoryRowsWithCodes(records, requested, file, from, to, kMekesCounterMaximum,
                                    RunningTotalRollover::kFraction);
}

void XCDriverDeviceMEKES::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    CSyncLock values(&driverMutex);
    if (!values.lock(kLockWaitMs))
        return;
    auto apply = [this](const XmlNode* unit, std::initializer_list<uint32_t> groups) {
        if (unit == nullptr)
            return;
        const int factor = unit->getChildInt(L"factor", 500);
        const int decimals = unit->getChildInt(L"decimals", 500);
        for (uint32_t group : groups)
            for (int plug = 1; plug <= kMaxPlugs; ++plug)
                if (XCVSVariable* variable = plugVariable(group, plug))
                    variable->setDisplayFormatAlias(factor, decimals);
    };
    apply(units->findNode(L"unit?name=AP?"), {MekesVars::kAPI});
    apply(units->findNode(L"unit?name=AE?"), {MekesVars::kAE, MekesVars::kAEP, MekesVars::kTMEKES});
}
