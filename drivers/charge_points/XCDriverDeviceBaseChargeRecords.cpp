// The charge records of the charge points: one record per finished charge
// in the month's charge file, and the charge payloads read back from it.

#include <cwchar>
#include <utility>
#include <vector>

#include "datafiles/StdFileLayout.h"
#include "datafiles/VirtualFileLayout.h"
#include "datafiles/XCVirtualFile.h"
#include "drivers/charge_points/XCDriverDeviceBaseCharge.h"
#include "drivers/framework/XCChargeUserSelection.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/NumericTextConversions.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexMEKES.h"

namespace {

const unsigned kChargeRecordKind = 14;
const size_t kChargeRecordPathSize = 1024;

// The identifier groups of a charge record: plug p's value of a group is
// stored under group + p - 1.
const int32_t kChargeRecordGroups[] = {0, 100, 200, 300, 400, 500};

} // namespace

bool XCDriverDeviceBaseCharge::createChargeStdFile(const char* name, const XCWString& path) {
    StdFileLayout layout(name, "Alpha", true);
    layout.addHeaderDouble(0, 310, static_cast<double>(storePeriod().getTotalSeconds()));
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(1, 393, -3.0);
    addStoredRecordVariables(layout);
    return writeStdFile(path, layout);
}

bool XCDriverDeviceBaseCharge::createChargeVirtualFile(const XCWString& path) {
    VirtualFileLayout layout(XCWString(L"1.0"));
    layout.addVariable(static_cast<int32_t>(storePeriod().getTotalSeconds()));
    const XCWString name = getName();
    if (!name.isEmpty())
        layout.addNamedVariable(name);
    return writeVirtualFile(path, layout);
}

bool XCDriverDeviceBaseCharge::writePlugChargeRecord(int plug, int maxPlugs, const XCDateTime& begin,
                                                     const double (&values)[6]) {
    if (plug < 1 || plug > maxPlugs || !begin.isValid())
        return false;
    wchar_t path[kChargeRecordPathSize];
    path[0] = 0;
    getDataFilePath(path, kChargeRecordPathSize, begin, kChargeRecordKind);
    if (!path[0])
        return false;
    const XCWString filePath(path);
    CSyncLock files(&fileMutex);
    if (!files.lock(kLockWaitMs))
        return false;
    XCVirtualFile file;
    if (!file.open(filePath, false)) {
        if (!createVirtualFile(filePath) || !file.open(filePath, false))
            return false;
    }
    std::vector<std::pair<int32_t, double>> kept;
    const int found = file.findRecord(begin, 0);
    if (found >= 0 && file.readRecord(found)) {
        for (int32_t group : kChargeRecordGroups)
            for (int32_t index = 0; index < maxPlugs; ++index) {
                if (index == plug - 1)
                    continue;
                const double value = file.getValue(group + index);
                if (value != XCVirtualFile::kNoValue)
                    kept.emplace_back(group + index, value);
            }
        XCDateTime after = begin;
        after = after + XCTimeSpan(0, 0, 0, 1, 0, 0);
        if (!file.deleteRecords(begin, after))
            return false;
    }
    if (!file.isOpen() && !file.open(filePath, false))
        return false;
    if (!file.newRecord())
        return false;
    file.setRecordDate(begin.toUnixTime());
    for (const auto& value : kept)
        file.addValue(value.first, value.second);
    for (size_t k = 0; k < sizeof values / sizeof values[0]; ++k)
        file.addValue(kChargeRecordGroups[k] + plug - 1, values[k]);
    return file.appendRecord();
}

bool XCDriverDeviceBaseCharge::readPlugChargeRecords(HistoryRecordSet& records,
                                                     const std::vector<HistoryRecordSet::Requested>& charges,
                                                     uint32_t firstChargeCode, const XCDateTime& from,
                                                     const XCDateTime& to, const wchar_t* path) {
    XCVirtualFile file;
    if (!path || !file.open(XCWString(path), true))
        return false;
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    if (firstDate.isValid() && lastDate.isValid() && (to < firstDate || lastDate < from))
        return true;
    // The date search finds nothing before the first record: reading starts
    // there.
    const int first = firstDate.isValid() && !(firstDate < from) ? 0 : file.findRecord(from, 2);
    if (first < 0)
        return true;
    const XCWString name = getName();
    const bool filtered = XCChargeUserSelection::isActive();
    for (int i = first, n = file.recordCount(); i < n; ++i) {
        XCDateTime date;
        if (!file.readRecord(i) || !file.getRecordDate(date) || !date.isValid())
            continue;
        if (date < from)
            continue;
        if (!(date < to))
            break;
        HistoryRecordSet::Row* row = nullptr;
        for (const HistoryRecordSet::Requested& charge : charges) {
            const int plug = static_cast<int>(charge.code - firstChargeCode) + 1;
            if (file.getValue(plug - 1) != static_cast<double>(plug))
                continue;
            XCValueComplexMEKES payload;
            payload.plug = plug;
            payload.begin.fromUnixTime(file.getValue(200 + plug - 1));
            payload.end.fromUnixTime(file.getValue(100 + plug - 1));
            payload.energy = file.getValue(300 + plug - 1);
            payload.tag = file.getValue(400 + plug - 1);
            const double serial = file.getValue(500 + plug - 1);
            payload.serial = serial == XCVirtualFile::kNoValue ? -1.0 : serial;
            // Under a user selection of the request only the charges of
            // that user's tags stay.
            if (filtered) {
                wchar_t tag[16];
                formatDoubleHexW(tag, sizeof tag / sizeof tag[0], payload.tag);
                if (!XCChargeUserSelection::keeps(XCWString(tag)))
                    continue;
            }
            wchar_t socket[160];
            std::swprintf(socket, 160, L"%ls.%d", name.data(), plug);
            payload.socket = socket;
            if (row == nullptr)
                row = records.findOrInsertRecord(date);
            if (row == nullptr)
                break;
            XCValue value;
            value.setComplex(payload);
            row->setValue(charge.cell, value);
        }
    }
    return true;
}
