// The Generic Modbus device's history: its monthly VIRTUAL files read back
// into rows, counters as their increase over each period.

#include "drivers/generic/XCDriverDeviceGMODBUS.h"

#include <cmath>
#include <vector>

#include "datafiles/RecordRowDate.h"
#include "datafiles/VirtualFileRunningTotals.h"
#include "datafiles/XCVirtualFile.h"
#include "drivers/framework/DataFileNames.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/RunningTotal.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariableModBusNumeric.h"

namespace {

// Turns the device's monthly VIRTUAL files into table rows, streams their raw records over HTTP,
// and finds the earliest or latest stored date. Rows carry the start of a period while records
// carry the date that closes it, so the history reader shifts its search by the period, whereas
// the raw stream and the date search use record dates as they stand. A file holds one current
// record: readRecord must succeed before its date, readings or bytes are fetched. Counter columns
// also need their last reading from before the first record, taken from earlier months if
// necessary.
const size_t kGmodbusHistoryPathSize = 1024;

// One requested variable being read.
struct GmodbusHistoryColumn {
    int cell = 0;
    int32_t storeCode = 0;
    bool counter = false;
    // Filled in for counters only; other columns keep the default and never use it.
    RunningTotalRollover rollover;
};

// The row time of the record: the start of the period it closes.
XCDateTime gmodbusRowTime(const XCVirtualFile& file, const XCTimeSpan& period) {
    XCDateTime date;
    // A record without a readable date yields an invalid time, which the caller must test before
    // comparing it.
    if (!file.getRecordDate(date))
        return XCDateTime();
    return recordRowDate(date, file.periodRuns(), period);
}

} // namespace

// False means a null path or a file that would not open; a file with nothing to contribute still
// returns true. Rows are found or inserted by time in the shared record set, so results from
// several files can be merged there.
bool XCDriverDeviceGMODBUS::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                            const XCDateTime& to, const wchar_t* path) {
    if (!path)
        return false;
    XCVirtualFile file;
    if (!file.open(XCWString(path), true))
        return false;
    XCTimeSpan period = storePeriod();
    // A positive period stored in the file takes precedence over the device's present setting,
    // which may have changed since.
    if (file.dataVersion() > 0)
        period = XCTimeSpan(0, 0, 0, file.dataVersion(), 0, 0);
    // Where the period changed within the month, a row's record lies
    // between its date plus the shortest and plus the longest period.
    const XCDateTime firstDate = file.firstRecordDate();
    const XCDateTime lastDate = file.lastRecordDate();
    // With a 15-minute period and from at 10:00, the first wanted record is dated 10:15. Using the
    // shortest period may start too early but misses no row; the loop below sorts out the early
    // records by row time.
    const XCDateTime start = from + file.periodRuns().shortest(period);
    if (firstDate.isValid() && lastDate.isValid() &&
        (to + file.periodRuns().longest(period) < firstDate || lastDate < start))
        return true;
    // The index search answers "at or after" only between its first and
    // last entries; the ends are settled here.
    if (file.recordCount() <= 0 || (lastDate.isValid() && lastDate < start))
        return true;
    const int first = firstDate.isValid() && start <= firstDate ? 0 : file.findRecord(start, 2);
    if (first < 0)
        return true;

    std::vector<GmodbusHistoryColumn> columns;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(*this)) {
        XCVSVariable* variable = findVariableByCode(requested.code);
        // The downcasts below are unchecked and rely on this test.
        if (!variable || variable->getKind() != 2)
            continue;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (!store)
            continue;
        GmodbusHistoryColumn column;
        column.cell = requested.cell;
        column.storeCode = store->getStoreCode();
        if (static_cast<XCVSVariableModBus*>(variable)->isNumeric()) {
            XCVSVariableModBusNumeric* numeric = static_cast<XCVSVariableModBusNumeric*>(variable);
            column.counter = numeric->hasFormat(XCVSVariableModBusNumeric::FORMAT_INCREMENTAL) ||
                             numeric->hasFormat(XCVSVariableModBusNumeric::FORMAT_COUNTER);
            if (column.counter)
                column.rollover = RunningTotalRollover{numeric->getMaximum(), numeric->getScale(),
                                                       RunningTotalRollover::kFraction};
        }
        columns.push_back(column);
    }
    if (columns.empty())
        return true;

    // Each counter's reading before the first record read: the last one
    // that holds it, in this file or the files of up to
    // kRunningTotalMonthsBack (11) months before it.
    std::vector<RunningTotal> totals;
    std::vector<int32_t> counterCodes;
    for (const GmodbusHistoryColumn& column : columns) {
        // Plain columns get an entry too, so that totals[c] belongs to columns[c]. counterCodes
        // holds counters alone, in the same order.
        totals.emplace_back(column.rollover);
        if (column.counter)
            counterCodes.push_back(column.storeCode);
    }
    XCDateTime firstRecordDate;
    if (!counterCodes.empty() && file.readRecord(first))
        file.getRecordDate(firstRecordDate);
    const std::vector<double> before =
        virtualFileReadingsBefore(file, first, counterCodes, kRunningTotalMonthsBack, [&](int back) {
            wchar_t previousPath[kGmodbusHistoryPathSize];
            // Stays an empty string when the first record's date is unknown, so no earlier month
            // is named. Otherwise a March record with back at 2 leads to January's file.
            previousPath[0] = 0;
            if (firstRecordDate.isValid())
                getDataFilePath(previousPath, kGmodbusHistoryPathSize, dataFileMonth(firstRecordDate, -back),
                                0);
            return XCWString(previousPath);
        });
    size_t found = 0;
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].counter)
            totals[c].setReference(before[found++]);

    for (int i = first, n = file.recordCount(); i < n; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime time = gmodbusRowTime(file, period);
        if (!time.isValid())
            continue;
        // The end is exclusive, and stopping here relies on the records being in date order.
        if (time >= to)
            break;
        // A record before the period only moves the counters' readings on.
        HistoryRecordSet::Row* row = time < from ? nullptr : records.findOrInsertRecord(time);
        for (size_t c = 0; c < columns.size(); ++c) {
            const GmodbusHistoryColumn& column = columns[c];
            const double value = virtualFileReading(file, column.storeCode);
            double increment = 0.0;
            if (!column.counter) {
                // A reading absent from the record is NaN and leaves the cell untouched.
                if (row && !std::isnan(value))
                    row->setDouble(column.cell, value);
            } else if (totals[c].next(value, increment) && row) {
                row->setDouble(column.cell, increment);
            }
        }
    }
    return true;
}

// Both ends are inclusive and compared with the record's own date. Another kind or an invalid date
// is answered with 404.
void XCDriverDeviceGMODBUS::writeRawRecords(const XCDateTime& from, const XCDateTime& to,
                                            const XCWString& kind, const XCHttpRequestHeader& request,
                                            XCHttpResponse& response, int64_t maxSize) {
    if (!kind.equals(L"STD") || !from.isValid() || !to.isValid()) {
        response.writeHeader(404, 0);
        response.finish();
        return;
    }
    wchar_t path[kGmodbusHistoryPathSize];
    bool headed = false;
    bool sending = true;
    int64_t written = 0;
    std::vector<uint8_t> bytes;
    for (XCDateTime month = dataFileMonth(from, 0); sending && month.isValid() && !(to < month);
         month = dataFileMonth(month, 1)) {
        getDataFilePath(path, kGmodbusHistoryPathSize, month, 0);
        XCVirtualFile file;
        if (!path[0] || !file.open(XCWString(path), true))
            continue;
        if (!headed) {
            if (!file.readHeaderBytes(bytes))
                continue;
            const int flags = request.acceptsDeflate()
                                  ? (XCHttpResponse::FlagNoCache | XCHttpResponse::FlagDeflate)
                                  : (XCHttpResponse::FlagNoCache | XCHttpResponse::FlagChunked);
            // Set before the write, so a failed attempt is not followed by a 404 header at the
            // end.
            headed = true;
            if (!response.writeHeader(200, flags) ||
                !response.write(bytes.data(), static_cast<int>(bytes.size())))
                break;
            // The header counts towards maxSize: with a 200-byte header, 300-byte records and a
            // limit of 1000, two records go out (800) and the third (1100) stops the stream.
            written = static_cast<int64_t>(bytes.size());
        }
        for (int index = 0, count = file.recordCount(); sending && index < count; ++index) {
            XCDateTime date;
            if (!file.readRecord(index) || !file.getRecordDate(date) || date < from)
                continue;
            if (to < date)
                break;
            if (!file.getRecordBytes(bytes))
                continue;
            written += static_cast<int64_t>(bytes.size());
            // A record that does not fit ends the stream.
            sending = written <= maxSize && response.write(bytes.data(), static_cast<int>(bytes.size()));
        }
    }
    if (!headed)
        response.writeHeader(404, 0);
    response.finish();
}

// Walks month by month, upwards from 2010 for the first date or downwards from the current UTC
// month for the last. With files for March and May, it gives March's first record date or May's
// last.
bool XCDriverDeviceGMODBUS::findRecordDateBound(XCDateTime& out, const XCWString& kind, bool first) {
    if (!kind.equals(L"STD"))
        return false;
    XCDateTime now;
    now.setToNowUtc();
    const XCDateTime current = dataFileMonth(now, 0);
    const XCDateTime earliest(2010, 1, 1, 0, 0, 0, 0, 0);
    wchar_t path[kGmodbusHistoryPathSize];
    for (XCDateTime month = first ? earliest : current;
         month.isValid() && !(current < month) && !(month < earliest);
         month = dataFileMonth(month, first ? 1 : -1)) {
        getDataFilePath(path, kGmodbusHistoryPathSize, month, 0);
        XCVirtualFile file;
        // Months without a file or without records are passed over. The first file holding records
        // settles the answer, even when its date is invalid and the result is false.
        if (path[0] && file.open(XCWString(path), true) && file.recordCount() > 0) {
            out = first ? file.firstRecordDate() : file.lastRecordDate();
            return out.isValid();
        }
    }
    return false;
}
