// The HEMUN meter's downloads: the load profile into the WATT files (the
// ZESUL's curve channels into its TVF files), the closings into the CLW
// files, and the retirement of the TVF files when the channels change.
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "datafiles/XCTvfFile.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/logMessage.h"
#include "model/values/RunningTotal.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The request kind of one interval per answer (type 122), asked when the
// meter refuses the integrated totals of a period.
const int kHemunProfileObjects = 19;
// The HEMUN type's entry of the type table: its number tags the ZESUL's
// curve files too.
const int32_t kHemunTypeEntry = 44;
// Fields of the eight qualifiers of a curve record (one byte each).
const int kHemunFirstQualifier = 3023;
const int kHemunQualifierType = -4;
const int kHemunPathSize = 1024;

// Codes of the history families.
enum : uint32_t {
    kHemunFirstTotal = 44, // AE .. CE4Q
    kHemunFirstBegin = 50, // AEB .. CE4QB
    kHemunFirstEnd = 56,   // AEE .. CE4QE
    kHemunLastEnd = 61,
    kHemunMD = 250,
    kHemunFirstClosingCode = 261,
    kHemunLastClosingCode = 1016,
    kHemunTCLW = 1017,
    kHemunFirstPower = 1018,
    kHemunFirstExcess = 1045,
    kHemunLastExcess = 1071,
    kHemunFirstCounter = 1082, // C1 .. C4
    kHemunFirstIecValue = 1086,
    kHemunLastIecValue = 1128
};

// The STD files: the pulse counters C1..C4 give their counts per period.
const XCDriverDeviceBillingMeter::CounterHistoryLayout& hemunStdLayout() {
    static const XCDriverDeviceBillingMeter::CounterHistoryLayout layout{
        {kHemunFirstCounter, kHemunFirstCounter + 1, kHemunFirstCounter + 2, kHemunFirstCounter + 3},
        0,
        0,
        0,
        4, // no demand
        // The phase means and the totals of the phase powers.
        {3, 6},
        {9, 13, 17, 21, 25, 29, 33, 37}};
    return layout;
}

// The WATT files: the six energy totals with their readings; the demand
// follows AE.
const XCDriverDeviceBillingMeter::CounterHistoryLayout& hemunWattLayout() {
    static const XCDriverDeviceBillingMeter::CounterHistoryLayout layout{
        {kHemunFirstTotal, kHemunFirstTotal + 1, kHemunFirstTotal + 2, kHemunFirstTotal + 3,
         kHemunFirstTotal + 4, kHemunFirstTotal + 5},
        6,
        kHemunFirstBegin,
        kHemunFirstEnd,
        0,
        {},
        {}};
    return layout;
}

} // namespace

int XCDriverDeviceHEMUN::downloadLoadProfile(XCDriverConnection* line) {
    return downloadProfileWindow(line, ProfileRequest{12, kHemunProfileObjects, 2}, profileSchedule.period,
                                 profileSchedule.resumeFrom, profileSchedule.flag);
}

int XCDriverDeviceHEMUN::downloadCurve(XCDriverConnection* line) {
    return downloadProfileWindow(line, ProfileRequest{11, kHemunProfileObjects, 2}, profileSchedule.period,
                                 profileSchedule.resumeFrom, profileSchedule.flag);
}

int XCDriverDeviceHEMUN::downloadClosings(XCDriverConnection* line) {
    return downloadClosingWindow(line, closingSchedule.period, closingSchedule.resumeFrom);
}

// ------------------------------------------------------------ the ZESUL's curve files

namespace {

// A configured curve channel as its TVF field: the channel (0..7), the
// field (store code and type) and the kind of its scale factor.
struct HemunCurveField {
    int channel;
    int id;
    int type;
    int kind;
};

std::vector<HemunCurveField> hemunCurveFields(XCDriverDeviceHEMUN& device) {
    std::vector<HemunCurveField> fields;
    for (int k = 0; k < 8; ++k) {
        const XCDriverDeviceHEMUN::CurveChannel& channel = device.getCurveChannel(k);
        if (channel.variableCode < 0 || channel.kind < 0)
            continue;
        XCVSVariable* variable = device.findVariableByCode(static_cast<uint32_t>(channel.variableCode));
        const XCVSStoreInfo* store = variable != nullptr ? variable->getStoreInfo() : nullptr;
        if (store == nullptr || store->getStoreCode() <= 0)
            continue;
        fields.push_back(HemunCurveField{k, store->getStoreCode(), store->getStoreType(), channel.kind});
    }
    return fields;
}

} // namespace

bool XCDriverDeviceHEMUN::createCurveFile(const XCWString& path) {
    XCTvfFile layout(true);
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    layout.setWriterTag(table != nullptr ? table->getDriverTableEntryField(kHemunTypeEntry) : -1);
    for (const HemunCurveField& field : hemunCurveFields(*this))
        if (!layout.addField(field.id, field.type))
            return false;
    for (int k = 0; k < 8; ++k)
        if (!layout.addField(kHemunFirstQualifier + k, kHemunQualifierType))
            return false;
    return createParentDirectories(path) && layout.create(path);
}

bool XCDriverDeviceHEMUN::storeProfileRecords(const std::vector<BillingProfileRecord>& records,
                                              XCDateTime& lastStored) {
    if (variant != 1)
        return XCDriverDeviceBillingMeter::storeProfileRecords(records, lastStored);
    const std::vector<HemunCurveField> fields = hemunCurveFields(*this);
    const int periodSeconds = static_cast<int>(integrationPeriod.getTotalSeconds());
    CSyncLock files(&fileMutex);
    files.lock(0xFFFFFFFFu);
    XCTvfFile file;
    int month = -1;
    for (const BillingProfileRecord& record : records) {
        const int key = record.date.getYear() * 12 + record.date.getMonth();
        if (key != month) {
            file.close();
            try {
                // An existing file that does not open is never replaced.
                openMonthFile(file, dataFileMonth(record.date, 0), kTvfKind,
                              static_cast<CreateFile>(&XCDriverDeviceHEMUN::createCurveFile),
                              "Can't create TVF file!", "Can't open TVF file!");
            } catch (...) {
                return false;
            }
            month = key;
        }
        if (!file.newRecord(record.date, periodSeconds))
            return false;
        for (const HemunCurveField& field : fields)
            file.setFieldDouble(field.id, field.type,
                                record.values[field.channel] * scaleFactors[field.kind]);
        for (int k = 0; k < 8; ++k)
            file.setFieldDouble(kHemunFirstQualifier + k, kHemunQualifierType, record.qualities[k]);
        if (!file.appendRecord())
            return false;
        lastStored = record.date;
    }
    return true;
}

bool XCDriverDeviceHEMUN::lastProfileDate(const XCDateTime& month, XCDateTime& out) {
    if (variant != 1)
        return XCDriverDeviceBillingMeter::lastProfileDate(month, out);
    wchar_t path[kHemunPathSize];
    path[0] = 0;
    getDataFilePath(path, kHemunPathSize, month, kTvfKind);
    if (path[0] == 0)
        return false;
    XCTvfFile file;
    if (!file.open(XCWString(path), true) || file.recordCount() <= 0)
        return false;
    out = file.lastRecordDate();
    return out.isValid();
}

void XCDriverDeviceHEMUN::retireTvfFiles() {
    const XCWString name = getName();
    const XCWString data = currentDataFolder();
    if (data.isEmpty() || !isSafeDataFileName(name))
        return;
    const std::wstring folder(data.data());
    const std::wstring own(name.data());
    for (const auto& year : numberedSubfolders(folder)) {
        for (const auto& month : numberedSubfolders(folder + year.second + L"/")) {
            const std::wstring monthFolder = folder + year.second + L"/" + month.second;
            wchar_t stamp[24];
            std::swprintf(stamp, 24, L" %02d-%04d.tvf", month.first, year.first);
            const std::wstring file = own + stamp;
            if (dataFileExists(monthFolder + L"/" + file) && !retireDataFile(monthFolder, file))
                logMessage(LogErr, L"Couldn't move away data file '%ls/%ls'!", monthFolder.c_str(),
                           file.c_str());
        }
    }
}

// ------------------------------------------------------------ history

bool XCDriverDeviceHEMUN::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    const XCTimeSpan period = storePeriod();
    if (period.getTotalSeconds() > 0)
        records.lowerFirstPeriod(period);
    std::vector<HistoryRecordSet::Requested> stdCodes, wattCodes, closingCodes, curveCodes;
    bool stdFiles = false, watt = false, closings = false;
    int listCell = -1;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        const uint32_t code = r.code;
        if (r.handleOwner != 0) {
            stdCodes.push_back(r);
            stdFiles = true;
        } else if (code >= kHemunFirstPower && code < kHemunFirstExcess) {
            // Filled in the rows of whichever files are read.
            stdCodes.push_back(r);
            wattCodes.push_back(r);
            closingCodes.push_back(r);
        } else if ((code >= kHemunFirstTotal && code <= kHemunLastEnd) || code == kHemunMD ||
                   (code >= kHemunFirstExcess && code <= kHemunLastExcess)) {
            wattCodes.push_back(r);
            watt = true;
        } else if (code >= kHemunFirstClosingCode && code <= kHemunLastClosingCode) {
            closingCodes.push_back(r);
            closings = true;
        } else if (code == kHemunTCLW) {
            listCell = r.cell;
        } else if (code >= kHemunFirstIecValue && code <= kHemunLastIecValue) {
            curveCodes.push_back(r);
        } else {
            stdCodes.push_back(r);
            stdFiles = true;
        }
    }
    // The poll thread appends downloaded records under the same lock.
    CSyncLock files(&fileMutex);
    if (!files.lock(kLockWaitMs))
        return false;
    bool any = false;
    const XCDateTime last = to + storePeriod();
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        if (stdFiles)
            any =
                readCounterRecordFile(records, stdCodes, month, kStdKind, from, to, hemunStdLayout()) || any;
        if (watt)
            any = readCounterRecordFile(records, wattCodes, month, kWattKind, from, to, hemunWattLayout()) ||
                  any;
        if (closings)
            any = readClosingFile(records, closingCodes, month, from, to) || any;
        if (listCell >= 0)
            any = readClosingList(records, listCell, month, from, to) || any;
        if (!curveCodes.empty())
            any = readCurveHistory(records, curveCodes, month, from, to) || any;
    }
    return any;
}

bool XCDriverDeviceHEMUN::readCurveHistory(HistoryRecordSet& records,
                                           const std::vector<HistoryRecordSet::Requested>& requested,
                                           const XCDateTime& month, const XCDateTime& from,
                                           const XCDateTime& to) {
    wchar_t path[kHemunPathSize];
    path[0] = 0;
    getDataFilePath(path, kHemunPathSize, month, kTvfKind);
    XCTvfFile file;
    if (path[0] == 0 || !file.open(XCWString(path), true))
        return false;
    // The field of each requested code (-1 none), and the energy channel
    // (0..5) a consumption, begin or end reading follows (-1 none).
    struct Cell {
        int cell;
        int field;
        int type;
        int channel;
        int reading; // 0 consumption, 1 begin, 2 end, -1 the value
    };
    auto fieldOf = [this](uint32_t code, int& type) {
        XCVSVariable* v = findVariableByCode(code);
        const XCVSStoreInfo* store = v != nullptr ? v->getStoreInfo() : nullptr;
        type = store != nullptr ? store->getStoreType() : 0;
        return store != nullptr ? store->getStoreCode() : -1;
    };
    std::vector<Cell> cells;
    int channelField[6], channelType[6];
    for (int k = 0; k < 6; ++k)
        channelField[k] = fieldOf(kHemunFirstIecValue + static_cast<uint32_t>(k), channelType[k]);
    for (const HistoryRecordSet::Requested& r : requested) {
        Cell c{r.cell, -1, 0, -1, -1};
        c.field = fieldOf(r.code, c.type);
        const uint32_t code = r.code;
        if (code < kHemunFirstIecValue + 6 && c.field >= 0) {
            c.channel = static_cast<int>(code - kHemunFirstIecValue);
            c.reading = 0;
        } else if (code >= 1117 && code <= 1122 && c.field < 0) {
            c.channel = static_cast<int>(code - 1117);
            c.reading = 1;
        } else if (code >= 1123 && code <= kHemunLastIecValue && c.field < 0) {
            c.channel = static_cast<int>(code - 1123);
            c.reading = 2;
        }
        cells.push_back(c);
    }
    // Each energy channel is a running total of its own, read by the one
    // rule: a record whose channel holds no reading (the no-value mark, a
    // NaN) adds nothing and leaves the reference to the next that holds one.
    struct CurveRows : TvfRowVisitor {
        XCDriverDeviceHEMUN* device;
        const std::vector<Cell>* cells;
        const int* channelField;
        const int* channelType;
        const XCDateTime* month;
        bool first = true;
        std::vector<RunningTotal> totals = std::vector<RunningTotal>(6, RunningTotal(counterRollover()));
        // The channel's reading in the current record; NaN where it holds none.
        double reading(XCTvfFile& file, int k) const {
            XCValue value;
            if (channelField[k] < 0 || !file.getRecordField(channelField[k], channelType[k], value))
                return NAN;
            return value.getDouble();
        }
        void visit(HistoryRecordSet::Row& row, XCTvfFile& file, int index) override {
            if (first) {
                // The readings before the first row, by the running-total
                // rule: the last record before it that holds each, in this
                // file or an earlier month's.
                first = false;
                std::vector<TypedField> fields;
                for (int k = 0; k < 6; ++k)
                    fields.push_back({channelField[k], channelType[k], false});
                const std::vector<double> before = device->tvfReadingsBefore(file, index, *month, fields);
                for (int k = 0; k < 6; ++k)
                    if (channelField[k] >= 0)
                        totals[static_cast<size_t>(k)].setReference(before[static_cast<size_t>(k)]);
                file.readRecord(index);
            }
            double current[6];
            double increment[6];
            bool grew[6];
            bool hadReference[6];
            double reference[6];
            for (int k = 0; k < 6; ++k) {
                RunningTotal& total = totals[static_cast<size_t>(k)];
                current[k] = reading(file, k);
                hadReference[k] = total.hasReference();
                reference[k] = total.reference();
                increment[k] = 0.0;
                grew[k] = total.next(current[k], increment[k]);
            }
            for (const Cell& c : *cells) {
                if (c.reading < 0) {
                    XCValue value;
                    if (c.field >= 0 && file.getRecordField(c.field, c.type, value))
                        row.setDouble(c.cell, value.getDouble());
                    continue;
                }
                const int k = c.channel;
                if (c.reading == 0 && grew[k])
                    row.setDouble(c.cell, increment[k]);
                else if (c.reading == 1 && hadReference[k])
                    row.setDouble(c.cell, reference[k]);
                else if (c.reading == 2 && !std::isnan(current[k]))
                    row.setDouble(c.cell, current[k]);
            }
        }
    } visitor;
    visitor.device = this;
    visitor.cells = &cells;
    visitor.channelField = channelField;
    visitor.channelType = channelType;
    visitor.month = &month;
    return walkTvfHistoryRows(records, file, from, to, 1, visitor);
}
