/*
 * Finds the logged record nearest a requested time and writes the table frame around it, leaving
 * the table information and the rows to derived classes. writeTable runs the whole sequence: it
 * settles the target time, looks up the nearest record and its neighbours, loads a short period
 * and then writes title, table information, toolbar and rows in that order. The range members are
 * overwritten on the way, so later steps see the instant found and not the range requested. The
 * static helpers serve tables that spread a record's samples over several dated rows.
 */
#include "tables/XCXmlTableInstant.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/TextIds.h"
#include "foundation/time/DateTimeTexts.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplex.h"
#include "tables/TableRecordOperations.h"

// Returns 0 before anything is written when there are no columns. Past that point the result is 1,
// even if no record is found: the title and rows are then left out.
int XCXmlTableInstant::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    XCLoggerInfo info;
    std::vector<XCWString> names;
    for (const SColumn* column : m_columns) {
        info.addVariable(column->reference);
        names.push_back(column->reference);
    }
    if (info.variableCount() == 0)
        return 0;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const bool local = hooks != nullptr && hooks->isLocalVariant();
    XCDateTime begin = m_firstRangeBegin;
    // Only the local variant with neither end of the range set starts from the earliest data. In
    // the other cases an invalid begin falls through to the current time below.
    if (local && !m_firstRangeBegin.isValid() && !m_lastRangeEnd.isValid()) {
        const XCDateTime earliest = findEarliestDataTime(true);
        if (earliest.isValid()) {
            begin = earliest;
            // One instant is shown: there is no aggregation period.
            m_periodSpan = XCTimeSpan();
        }
    }
    const XCDateTime target = begin.isValid() ? begin : nowUtc();
    XCDateTime nearest;
    // Cleared first, so that a search that sets no neighbour leaves them invalid instead of
    // keeping the dates of an earlier call.
    previousRecordDate = XCDateTime();
    nextRecordDate = XCDateTime();
    findNearestRecordTimes(names, target, nearest, previousRecordDate, nextRecordDate);
    // Without a nearest record the target itself becomes the instant, so the period below is still
    // valid. A record at 10:15:30.250 gives a period that ends at 10:15:31.250.
    m_firstRangeBegin = nearest.isValid() ? nearest : target;
    m_lastRangeEnd = m_firstRangeBegin + XCTimeSpan(0, 0, 0, 1, 0, 0);

    XCLoggerData data;
    data.setInfo(info);
    data.setPeriod(m_firstRangeBegin, m_lastRangeEnd);
    LoggerDataRecordList* records = data.recordsForPeriod(XCTimeSpan());
    const LoggerDataRecord* shown = nullptr;
    // Equal window ends mean an empty window, whose begin must not be dereferenced. The pointer
    // refers to an element of the list and is used only while data is alive.
    if (records != nullptr && records->windowBegin() != records->windowEnd())
        shown = &*records->windowBegin();
    writeTitle(response, data.info(), shown);
    writeTableInfo(response);
    if (records != nullptr)
        writeToolbarWithRecordDates(*this, response, *records, previousRecordDate, nextRecordDate);
    if (shown != nullptr && !m_columns.empty())
        writeRows(response, data.info(), *shown);
    return 1;
}

void XCXmlTableInstant::writeTitle(XCHttpResponse& response, const XCLoggerInfo&,
                                   const LoggerDataRecord* shown) {
    if ((m_infoFlags & InfoTableInfo) == 0 || shown == nullptr)
        return;
    response.writeText("<title><text>");
    writeTextDate(response, shown->date, "");
    writeTitleEnd(response);
}

void XCXmlTableInstant::writeTableInfoWithFirstHeader(XCHttpResponse& response, const char* id,
                                                      const char* caption) {
    writeInstantTableInfo(*this, response, id, caption);
}

const XCValueComplex* XCXmlTableInstant::cellPayload(const XCLoggerInfo& info, const LoggerDataRecord& record,
                                                     const SColumn& column, int kind) {
    // A negative position means that the record set does not hold the variable; it must not reach
    // record.cell. An unset cell and a payload of another kind also give null, so callers may cast
    // a non-null result to the class of the kind they asked for.
    const int position = info.indexOfVariable(column.reference);
    const LoggerDataRecord::Cell* cell = position >= 0 ? record.cell(position) : nullptr;
    if (cell == nullptr || !cell->isSet)
        return nullptr;
    const XCValueComplex* payload = cell->value.getComplex();
    return payload != nullptr && payload->getKind() == kind ? payload : nullptr;
}

void XCXmlTableInstant::writeValueColumn(XCHttpResponse& response, const SColumn& column, double shown,
                                         bool withOrderWeight) {
    response.writeText("<column><id>");
    response.writeString(column.name);
    response.writeText("</id><text>");
    writeTextValueElement(response, shown, column.displayDecimals, true);
    response.writeText("</text>");
    if (withOrderWeight)
        writeOrderWeight(response, shown, true);
    response.writeText("</column>");
}

void XCXmlTableInstant::addDateSamples(std::vector<SDateRow>& rows, const std::vector<XCDateTime>& dates,
                                       const std::vector<double>& values, const SColumn* column) {
    // Surplus elements of the longer list are ignored.
    const size_t n = std::min(dates.size(), values.size());
    for (size_t j = 0; j < n; ++j) {
        const XCDateTime& date = dates[j];
        if (!date.isValid())
            continue;
        // The binary search relies on rows being in ascending date order, and inserting at the
        // position found keeps them so. With rows at 10 ms and 30 ms, a sample at 20 ms lands
        // between them; a later column's sample at 20 ms finds that row and joins it.
        auto row = std::lower_bound(rows.begin(), rows.end(), date,
                                    [](const SDateRow& r, const XCDateTime& d) { return r.date < d; });
        // insert invalidates the old iterator, so its result must replace row before the pushes
        // below.
        if (row == rows.end() || row->date != date)
            row = rows.insert(row, SDateRow{date, {}, {}});
        // Both vectors grow together: values[i] belongs to columns[i]. The column pointers are
        // borrowed and must stay valid until the rows are written.
        row->values.push_back(values[j]);
        row->columns.push_back(column);
    }
}

void XCXmlTableInstant::writeDateRows(XCHttpResponse& response, const std::vector<SDateRow>& rows,
                                      bool microseconds, const char* pattern, bool withOrderWeights) {
    // The rows end the table (XmlToJsonStream::beginRun).
    response.beginRun("row");
    for (const SDateRow& row : rows) {
        // A client that has gone takes no more rows.
        if (!response.writeText("<row>"))
            break;
        XCString date;
        formatDateTimeCompact(date, row.date, true, microseconds);
        response.writeText("<id>");
        response.writeString(date);
        response.writeText("</id><size>-5</size><column><id>DATE</id><text><textDate><date>");
        response.writeString(date);
        response.writeText("</date>");
        response.writeText(pattern);
        response.writeText("</textDate></text>");
        writeDateOrderWeight(response, row.date, true);
        response.writeText("</column>");
        // Only the samples present get a cell, so a column without a sample at this date is simply
        // absent from the row. Stored values are converted to display units here, as
        // writeValueColumn expects.
        for (size_t i = 0; i < row.values.size(); ++i)
            writeValueColumn(response, *row.columns[i], displayValue(*row.columns[i], row.values[i]),
                             withOrderWeights);
        response.writeText("</row>");
    }
}

bool startsWithPrefix(const XCWString& text, const wchar_t* prefix, XCWString& rest) {
    const size_t n = std::wcslen(prefix);
    // The length test comes first and rejects texts shorter than the prefix. On false, rest is
    // left untouched.
    if (static_cast<size_t>(text.length()) < n || std::wcsncmp(text.data(), prefix, n) != 0)
        return false;
    // "ABC12" with the prefix "ABC" gives "12"; a text equal to the prefix gives an empty rest.
    rest = XCWString(text.data() + n);
    return true;
}

XCString headerTextId(int textId) {
    XCString id;
    // 922 becomes "IDS_00922".
    makeStringId(textId, id);
    return id;
}
