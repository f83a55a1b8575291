#pragma once

// The writers of the running-total check for the readers whose files the
// device downloads rather than stores from its own values: a GEPED
// analyser's STD month files and a GIEC meter's load-curve (WATT) files.

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "StdMonthWriter.h"
#include "datafiles/StdValueCodes.h"
#include "drivers/framework/DataFileKinds.h"
#include "datafiles/XCStdFile.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/quality_analysers/GepedHistory.h"
#include "foundation/time/XCDateTime.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace runningtotalfeeders {

// One reading of a running total at the end of its record's period (NaN:
// the record lacks it).
struct Reading {
    XCDateTime end;
    double value;
};

// The records of each month (year * 12 + month - 1), in order.
inline std::map<int, std::vector<Reading>> byMonth(const std::vector<Reading>& readings) {
    std::map<int, std::vector<Reading>> out;
    for (const Reading& r : readings)
        out[r.end.getYear() * 12 + r.end.getMonth() - 1].push_back(r);
    return out;
}

// The analyser's downloaded STD month files (name GEPEDSTD, its header 20780
// and its record period 310 in seconds) holding the variable's column as the
// analyser keeps it, a missing reading as the field's no-value mark. The
// column holds counts; `scale` becomes what one count is in the reader's
// answer, as the written file scales its column.
inline std::string writeGepedDownloads(XCDriverDevice& device, uint32_t code, const XCTimeSpan& period,
                                       const std::vector<Reading>& readings, double& scale) {
    XCVSVariable* variable = device.findVariableByCode(code);
    const XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
    if (store == nullptr)
        return "the variable is not stored";
    const unsigned word = static_cast<unsigned>(store->getStoreType() | store->getStoreCode());
    const std::string header = "[[20780,2000],[310," + std::to_string(period.getTotalSeconds()) + "]]";
    // The writer takes an integer field's value as the integer stored: a
    // missing reading is then the integer of the field's no-value mark, as
    // the file's own encoding stores a value that is not a number.
    double missing = NAN;
    uint8_t bytes[8] = {};
    XCValue none;
    none.setDouble(NAN);
    int64_t mark = 0;
    if (stdCodeSize(static_cast<uint16_t>(word), 0) <= 8 &&
        encodeStdValue(static_cast<uint16_t>(word), bytes, none, 0) == StoredNumber::NoValue &&
        decodeStdInteger(static_cast<uint16_t>(word), bytes, mark))
        missing = static_cast<double>(mark);
    for (const auto& month : byMonth(readings)) {
        std::vector<std::vector<double>> rows;
        for (const Reading& r : month.second)
            rows.push_back({static_cast<double>(packTimestamp(r.end.toUnixTime(), 2000)),
                            std::isnan(r.value) ? missing : r.value});
        writeStdMonth(device, month.first / 12, month.first % 12 + 1, "GEPEDSTD", header, {word}, rows);
        if (::testing::Test::HasFatalFailure())
            return "the month file was not written";
    }
    XCStdFile file(true);
    if (readings.empty() ||
        !gepedOpenMonthFile(
            device, file,
            XCDateTime(readings.front().end.getYear(), readings.front().end.getMonth(), 1, 0, 0, 0, 0, 0), 0))
        return "the written month file does not open";
    scale = file.recordScale(file.findRecordVariable(store->getStoreCode()));
    return "";
}

// The meter's load-curve files as its download stores them: each month's
// file made as the meter makes it once its identification gave the
// integration period (absolute readings), then the intervals appended by
// the meter's own storeProfileRecords. The meter's int32 totals have no mark
// for a missing reading, and the meter answers no interval it lacks: a
// record without the reading is left out of the download.
inline std::string writeGiecDownloads(XCDriverDevice& device, uint32_t code, const XCTimeSpan& period,
                                      const std::vector<Reading>& readings) {
    XCDriverDeviceGIEC* meter = dynamic_cast<XCDriverDeviceGIEC*>(&device);
    XCVSVariable* variable = device.findVariableByCode(code);
    const XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
    if (meter == nullptr || store == nullptr)
        return "not a GIEC meter's stored variable";
    // The profile's totals go to the columns 890 and on, in object order.
    const int column = store->getStoreCode() - 890;
    if (column < 0 || column >= 8)
        return "the variable is none of the load profile's totals";
    for (const auto& month : byMonth(readings)) {
        wchar_t path[1024];
        path[0] = 0;
        device.getDataFilePath(
            path, 1024, XCDateTime(month.first / 12, month.first % 12 + 1, 1, 0, 0, 0, 0, 0), kWattKind);
        if (path[0] == 0 || !meter->createCurveFile(XCWString(path), false, period.getTotalSeconds()))
            return "the month's curve file was not made";
        std::vector<BillingProfileRecord> profile;
        for (const Reading& r : month.second) {
            if (std::isnan(r.value))
                continue;
            BillingProfileRecord record;
            record.values[column] = static_cast<int32_t>(r.value);
            record.date = r.end;
            profile.push_back(record);
        }
        XCDateTime stored;
        if (!meter->storeProfileRecords(profile, stored))
            return "the meter's store did not take the intervals";
    }
    return "";
}

} // namespace runningtotalfeeders
