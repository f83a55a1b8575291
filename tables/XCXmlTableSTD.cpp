/*
 * Builds the table of logged values as XML: columns are collected, records read for the settled
 * range, then title, header, toolbar and rows written. addVariable comes first; prepareTable then
 * settles the dates and reads through loadRecords, which either keeps the records whole in m_data
 * or sets up m_streamInfo so that they are read while written. writeTable runs that step itself
 * when it was not called before, and releases both members at its end. Totals and rows share
 * forEachRow, which hides which of the two ways is in use. The spacing of the rows comes from
 * aggregationSpan.
 */
#include "tables/XCXmlTableSTD.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/LoggerRecordStream.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/RegionalSettings.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlEscape.h"
#include "http/query/XCProcessHttpRequestGetLogger.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexString.h"
#include "model/values/XCValueComplexXEVQ.h"
#include "model/variables/shiftPeriodBack.h"
#include "tables/XCXmlTableEVE.h"

namespace {

// Start value of the smallest record period, so that a real period replaces it on comparison. It
// is not a length: aggregationSpan takes 900 seconds instead, and writePeriodButton hides the
// options that depend on it.
const int kNoRecordPeriod = INT_MAX;

// A null text buffer becomes an empty string, because std::string must not be built from a null
// pointer.
std::string stdCompact(const XCDateTime& date) {
    XCString text;
    formatDateTimeCompact(text, date, false, false);
    return text.data() != nullptr ? text.data() : "";
}

std::string stdTextId(int id) {
    char text[48];
    std::snprintf(text, sizeof text, "<textId>IDS_%05d</textId>", id);
    return text;
}

// "<textValue>" of a shown value with its decimals.
std::string stdTextValue(double shown, int decimals) {
    // The largest double needs 317 characters under %f with its sign, and the tags and two
    // integers about 110 more, so 480 holds the longest result. The value goes out with six
    // places; the decimals travel beside it.
    char text[480];
    std::snprintf(
        text, sizeof text,
        "<textValue><value>%f</value><decimals>%d</decimals><rightPadding>%d</rightPadding></textValue>",
        shown, decimals, decimals);
    return text;
}

// Cuts off the part of a day: a local day of 23 hours counts as 0.
int stdWholeDays(const XCTimeSpan& span) {
    return static_cast<int>(span.getTotalSeconds() / 86400);
}

int stdFirstDayOfWeek() {
    const int day = getRegionalSettings().firstDayOfWeek;
    return day < 1 || day > 7 ? 1 : day;
}

// Sends the pictures once, in the head; the cells of writeRows then refer to them by id, so the
// ids here must match those of stdEventImage. A picture that cannot be loaded is left out and the
// others still follow.
void stdWriteImages(XCHttpResponse& response) {
    static const struct {
        const char* id;
        const wchar_t* file;
    } kImages[] = {{"EVENT_INTERRUPTION", L"SYSTEM-interruption.png"},
                   {"EVENT_SAG", L"SYSTEM-sag.png"},
                   {"EVENT_OVERVOLTAGE", L"SYSTEM-overvoltage.png"}};
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    for (const auto& image : kImages) {
        XCString base64;
        if (hooks == nullptr || !hooks->loadImageAsBase64(base64, XCWString(image.file)))
            continue;
        response.writeText("<image><imageId>");
        response.writeText(image.id);
        response.writeText("</imageId><image64>");
        response.writeString(base64);
        response.writeText("</image64></image>");
    }
}

// Values other than 0 and 1 give the overvoltage picture, so writeRows has to treat type 4 of the
// first event kind before calling this.
const char* stdEventImage(int eventType) {
    return eventType == 0 ? "EVENT_INTERRUPTION" : eventType == 1 ? "EVENT_SAG" : "EVENT_OVERVOLTAGE";
}

} // namespace

XCXmlTableSTD::XCXmlTableSTD()
    : m_smallestRecordPeriod(kNoRecordPeriod), m_hasDiscrete(false), m_hasPeriodic(false) {}

// Keeps m_rangeIndexes parallel to m_columns, since loadRecords reads both at the same position. A
// name that is already a column is turned away before either grows, and still reported as 1.
int XCXmlTableSTD::addVariable(const XCWString& name, const VariableInfo& info, int rangeIndex) {
    if (hasColumn(name))
        return 1;
    XCXmlTable::addVariable(name, info);
    SColumn* column = m_columns.back();
    m_rangeIndexes.push_back(rangeIndex);
    if (column->aggregation == 8)
        m_totals.push_back(column);
    if (column->aggregation == 10)
        m_hasDiscrete = true;
    if (column->aggregation != 9 && column->aggregation != 10)
        m_hasPeriodic = true;
    const int period = info.storePeriodSeconds;
    // A negative period is ignored and 0 counts as one second, which keeps the smallest period
    // above zero: stores of 900 and 60 seconds leave 60, and a further one of 0 leaves 1.
    if (period >= 0 && period < m_smallestRecordPeriod)
        m_smallestRecordPeriod = period == 0 ? 1 : period;
    return 1;
}

XCXmlTableSTD::~XCXmlTableSTD() = default;

// Settles the range and reads the records before the table is written, so that one that is too
// long can still be refused. Returns false only for that refusal. Without a usable range it
// returns true with m_settled false, and writeTable then writes nothing.
bool XCXmlTableSTD::prepareTable(XCString& refusal) {
    m_prepared = true;
    m_settled = false;
    m_refused = false;
    // Results of an earlier run are dropped first: a leftover m_streamInfo would make forEachRow
    // stream the old range.
    m_data.reset();
    m_streamInfo.reset();
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid()) {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        const bool local = hooks != nullptr && hooks->isLocalVariant();
        const XCDateTime first = local && !m_firstRangeBegin.isValid() && !m_lastRangeEnd.isValid()
                                     ? findEarliestDataTime(true)
                                     : XCDateTime();
        if (first.isValid()) {
            const XCDateTime last = findLatestDataTime(true);
            m_firstRangeBegin = first;
            m_lastRangeEnd = last.isValid() ? last : first;
            // AUTO is none of the names writeTitle compares with, so the title shows plain begin
            // and end days. The zero span set next makes aggregationSpan use the smallest record
            // period.
            m_groupBy = last.isValid() ? XCString("AUTO") : XCString("WEEK");
            m_periodSpan = XCTimeSpan();
        } else {
            applyDefaultPeriod();
        }
    }
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid())
        return true;
    m_settled = true;
    // Without dates of its own the request moves from the settled range.
    if (!m_requestBegin.isValid() || !m_requestEnd.isValid()) {
        m_requestBegin = m_firstRangeBegin;
        m_requestEnd = m_lastRangeEnd;
    }
    m_data.reset(new XCLoggerData());
    size_t wholeLimit = 0;
    if (loadRecords(*m_data, wholeLimit))
        return true;
    m_refused = true;
    m_data.reset();
    // loadRecords leaves wholeLimit at 0 when the streamed table had too many cells, and sets it
    // to the limit reached when records were held whole; the refusal names the limit accordingly.
    refusal = wholeLimit == 0 ? LoggerRecordStream::tooLongRefusal("table", "rows", kShownCellLimit)
                              : XCLoggerData::tooLongRefusal("table's records", wholeLimit);
    return false;
}

int XCXmlTableSTD::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    XCString refusal;
    if (!m_prepared)
        prepareTable(refusal);
    m_prepared = false;
    if (!m_settled || m_refused || !m_data)
        return 0;
    XCLoggerData& table = *m_data;
    // recordsForPeriod hands out a plain pointer taken from the table, so m_data is kept until the
    // rows are written. When streaming, null tells forEachRow to read from the stream.
    LoggerDataRecordList* records = m_streamInfo ? nullptr : table.recordsForPeriod(aggregationSpan());
    writeTitle(response);
    // The totals of the head come before the rows: read as they are
    // written, the rows are read twice when there are totals.
    computeTotals(table.info(), records);
    writeTableInfo(response);
    writeToolbar(response);
    writeRows(response, table.info(), records);
    m_data.reset();
    m_streamInfo.reset();
    return 1;
}

// Runs the handler over the rows in either form; false from the handler ends the walk over the
// list. A stream is built anew on each call, so the walk can be repeated, first for totals and
// then for rows. With neither list nor stream the handler is not called.
void XCXmlTableSTD::forEachRow(LoggerDataRecordList* records, const RowHandler& handler) {
    if (records != nullptr) {
        for (auto it = records->windowBegin(); it != records->windowEnd() && handler(*it); ++it) {
        }
        return;
    }
    if (!m_streamInfo || !m_data)
        return;
    LoggerRecordStream stream(*m_streamInfo, m_streamBegin, m_streamEnd, m_streamRanges);
    stream.forEachSetRow(m_streamCells, m_data->info().variableCount(), aggregationSpan(), handler);
}

// Decides whether the records can be read while writing. False means this way does not apply and
// loadRecords must read them whole; true means the matter is settled, with full telling that the
// table would be too long. Only a table that fits gets the m_stream members set.
bool XCXmlTableSTD::streamRecords(XCLoggerData& table, const std::vector<SLoadEntry>& entries, bool& full) {
    full = false;
    if ((m_infoFlags & InfoValues) == 0 || entries.empty())
        return false;
    // Each go-back count's columns over the range of its first, as
    // loadRecords reads them whole.
    std::vector<LoggerRecordStream::BackRange> ranges;
    XCLoggerInfo streamInfo;
    for (const SLoadEntry& entry : entries) {
        if (streamInfo.indexOfVariable(entry.tableName) < 0)
            streamInfo.addVariable(entry.tableName);
        bool listed = false;
        // One range per go-back count: columns with the counts 0, 0 and 1 give two ranges, the
        // first taken from the first column.
        for (const LoggerRecordStream::BackRange& range : ranges)
            listed = listed || range.back == entry.goBack;
        if (!listed)
            ranges.push_back(LoggerRecordStream::BackRange{entry.goBack, entry.begin, entry.end});
    }
    LoggerRecordStream stream(streamInfo, entries.front().begin, entries.front().end, ranges);
    if (!stream.isSliceable())
        return false;
    std::vector<std::pair<int, int>> cells; // (stream column, table column)
    for (const SLoadEntry& entry : entries) {
        const int from = stream.info().indexOfVariable(entry.tableName);
        if (from >= 0 && entry.tableIndex >= 0)
            cells.emplace_back(from, entry.tableIndex);
    }
    // The rows as writeTable takes them: condensed to the aggregation span
    // unless they are not longer than the records' interval, the span's
    // periods counted from the epoch; read as they are written.
    full = stream.spanExceeds(aggregationSpan(), cells.size(), kShownCellLimit);
    if (!full) {
        // Copies, because forEachRow builds its streams after this function's locals are gone.
        m_streamInfo.reset(new XCLoggerInfo(streamInfo));
        m_streamBegin = entries.front().begin;
        m_streamEnd = entries.front().end;
        m_streamRanges = ranges;
        m_streamCells = cells;
    }
    return true;
}

// Reads the columns' records into one table joined by date. Names are first split into what the
// table calls a column and what the logger calls it; then streaming is tried, and failing that,
// the columns are read group by group, one group per go-back count. False means too long, with
// wholeLimit left untouched for a streamed table.
bool XCXmlTableSTD::loadRecords(XCLoggerData& table, size_t& wholeLimit) {
    XCLoggerInfo tableInfo;
    for (const SColumn* column : m_columns)
        tableInfo.addVariable(column->reference);
    table.setInfo(tableInfo);
    table.setCellLimit(XCLoggerData::answerCellLimit());
    std::vector<SLoadEntry> entries;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        SLoadEntry entry;
        entry.tableName = m_columns[i]->reference;
        XCWString scope, qualifier, goBack, count, device, variable;
        splitGoBackVariableName(entry.tableName, scope, qualifier, goBack, count, device, variable);
        if (count.isEmpty()) {
            entry.loggerName = entry.tableName;
        } else {
            XCString narrow;
            wideToUtf8(narrow, count);
            entry.goBack = std::atoi(narrow.data());
            // Rebuilds the logger's name without the go-back part:
            // scope@qualifier:device.variable, or device.variable when there is no scope.
            if (!scope.isEmpty()) {
                entry.loggerName = scope;
                entry.loggerName += L"@";
                entry.loggerName += qualifier;
                entry.loggerName += L":";
            }
            entry.loggerName += device;
            entry.loggerName += L".";
            entry.loggerName += variable;
        }
        const int range = m_rangeIndexes[i];
        if (range >= 0 && static_cast<size_t>(range) < m_rangeBegins.size() &&
            m_rangeBegins[range].isValid() && m_rangeEnds[range].isValid()) {
            entry.begin = m_rangeBegins[range];
            entry.end = m_rangeEnds[range];
        } else if (entry.goBack > 0) {
            // A request without dates: the settled range, moved back.
            shiftPeriodBack(m_firstRangeBegin, m_lastRangeEnd, entry.goBack, entry.begin, entry.end);
        } else {
            entry.begin = m_firstRangeBegin;
            entry.end = m_lastRangeEnd;
        }
        entry.tableIndex = table.info().indexOfVariable(entry.tableName);
        entries.push_back(entry);
    }
    bool full = false;
    if (streamRecords(table, entries, full))
        return !full;
    LoggerDataRecordList& merged = table.rawRecords();
    // Each pass takes the go-back count of the first remaining entry, reads that group once over
    // the first entry's range and removes it at the end, so the loop finishes: counts 0, 1, 0 take
    // two passes.
    while (!entries.empty()) {
        const int key = entries.front().goBack;
        const XCDateTime begin = entries.front().begin, end = entries.front().end;
        XCLoggerInfo groupInfo;
        for (SLoadEntry& entry : entries)
            if (entry.goBack == key && groupInfo.indexOfVariable(entry.loggerName) < 0)
                groupInfo.addVariable(entry.loggerName);
        XCLoggerData group;
        group.setInfo(groupInfo);
        group.setCellLimit(table.cellLimit());
        for (SLoadEntry& entry : entries)
            if (entry.goBack == key)
                entry.groupIndex = group.info().indexOfVariable(entry.loggerName);
        // Rows past a set's limit are not held: a table of only those held
        // would pass for the whole range.
        if (!group.setPeriod(begin, (m_infoFlags & InfoValues) != 0 ? end : begin) && group.truncated()) {
            wholeLimit = group.cellLimit();
            return false;
        }
        LoggerDataRecordList* rows = group.recordsForPeriod(group.rawRecords().interval());
        if (rows->interval() < merged.interval())
            merged.setInterval(rows->interval());
        // The group's rows come in date order: the merged list inserts at
        // its cursor, so a month of records streams in without searching.
        for (auto it = rows->windowBegin(); it != rows->windowEnd(); ++it) {
            // The row is created at the first set cell, so a record with nothing set for this
            // group's columns adds no empty row.
            LoggerDataRecord* target = nullptr;
            for (const SLoadEntry& entry : entries) {
                if (entry.goBack != key || entry.groupIndex < 0 || entry.tableIndex < 0)
                    continue;
                const LoggerDataRecord::Cell* cell = it->cell(entry.groupIndex);
                if (cell == nullptr || !cell->isSet)
                    continue;
                if (target == nullptr)
                    target = merged.findOrInsertRecord(it->date);
                // No record back is taken as the merged table having reached its cell limit, so
                // the read is refused rather than cut short.
                if (target == nullptr) {
                    wholeLimit = table.cellLimit();
                    return false;
                }
                target->setValue(entry.tableIndex, cell->value);
            }
        }
        std::vector<SLoadEntry> rest;
        for (const SLoadEntry& entry : entries)
            if (entry.goBack != key)
                rest.push_back(entry);
        entries.swap(rest);
    }
    return true;
}

// Chooses the time between rows from m_periodSpan in seconds: a positive value is taken as it is,
// 0 means the smallest record period, -2 one long period sized by the request, and other negative
// values, such as -1, a step sized by the settled range. Without a known record period, 900
// seconds stand in.
XCTimeSpan XCXmlTableSTD::aggregationSpan() const {
    const int period = m_periodSpan.getTotalSeconds();
    const int smallest = m_smallestRecordPeriod == kNoRecordPeriod ? 900 : m_smallestRecordPeriod;
    if (period > 0)
        return XCTimeSpan(0, 0, 0, period, 0, 0);
    if (period == 0)
        return XCTimeSpan(0, 0, 0, smallest, 0, 0);
    if (period == -2) {
        const XCTimeSpan requested = m_requestEnd - m_requestBegin;
        const int d = stdWholeDays(requested);
        // The limits sit at or below the calendar lengths: a quarter of 90 days that loses an hour
        // to the clock change counts 89 whole days and still gets 91, and a February of 28 days
        // gets 31. Under 28 days the request's own length is the span.
        if (d >= 365)
            return XCTimeSpan(365, 0, 0, 0, 0, 0);
        if (d >= 89)
            return XCTimeSpan(91, 0, 0, 0, 0, 0);
        if (d >= 28)
            return XCTimeSpan(31, 0, 0, 0, 0, 0);
        return requested;
    }
    // The step grows with the range: one day gives up to 96 rows of 15 minutes, 7 days 336 of 30
    // minutes, 31 days 744 of an hour, and longer ranges one row a day.
    const int d = stdWholeDays(m_lastRangeEnd - m_firstRangeBegin);
    if (d < 1)
        return XCTimeSpan(0, 0, 0, smallest, 0, 0);
    if (d == 1)
        return XCTimeSpan(0, 0, 15, 0, 0, 0);
    if (d <= 10)
        return XCTimeSpan(0, 0, 30, 0, 0, 0);
    if (d <= 31)
        return XCTimeSpan(0, 1, 0, 0, 0, 0);
    return XCTimeSpan(1, 0, 0, 0, 0, 0);
}

// Sums the total columns in one walk over the same rows that writeRows shows. Each sum starts
// again at 0, and without such columns the walk is saved altogether.
void XCXmlTableSTD::computeTotals(const XCLoggerInfo& info, LoggerDataRecordList* records) {
    if (m_totals.empty())
        return;
    std::vector<int> indexes;
    std::vector<double> factors;
    for (SColumn* column : m_totals) {
        column->total = 0.0;
        indexes.push_back(info.indexOfVariable(column->reference));
        factors.push_back(displayFactor(*column));
    }
    forEachRow(records, [&](const LoggerDataRecord& record) {
        for (size_t t = 0; t < m_totals.size(); ++t) {
            if (indexes[t] < 0)
                continue;
            const LoggerDataRecord::Cell* cell = record.cell(indexes[t]);
            // Each value is rounded before it is added, as writeRows rounds it, so the total
            // matches the figures shown: 0.4 and 0.4 without decimals add up to 0, not 1. Values
            // with a payload, such as events, are not added.
            if (cell != nullptr && cell->isSet && cell->value.getComplex() == nullptr)
                m_totals[t]->total +=
                    roundHalfUp(cell->value.getDouble() * factors[t], m_totals[t]->displayDecimals);
        }
        return true;
    });
}

// Writes the range in a form that fits the grouping. single holds while fewer than two ranges are
// set; the title then names the one day, week or month, otherwise it runs from the first unit to
// the last. A grouping outside the five names gets plain begin and end days.
void XCXmlTableSTD::writeTitle(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return;
    const XCDateTime& begin = m_firstRangeBegin;
    const XCDateTime& end = m_lastRangeEnd;
    // A period's end is the first instant of the next one: its last day is
    // the day before. A range that ends within a day (a free range of a
    // few hours) ends on the day of its end.
    const XCDateTime localEnd = XCDateTime::utcToLocal(end);
    const bool endsAtMidnight =
        localEnd.getHour() == 0 && localEnd.getMinute() == 0 && localEnd.getSecond() == 0;
    // For May, the end is 1 June at midnight local time, and last becomes 31 May. An empty range
    // keeps its end, because stepping back would put last before begin.
    const XCDateTime last = endsAtMidnight && begin < end ? end - XCTimeSpan(1, 0, 0, 0, 0, 0) : end;
    const bool single = m_rangeBegins.size() < 2;
    response.writeText("<title><text>");
    if (m_groupBy.equals("DAY")) {
        if (single) {
            writeTextDate(response, begin, "<pattern>EEEE, d MMMM yyyy</pattern>");
        } else {
            writeTextDate(response, begin, "<pattern>EEEE, d MMMM yyyy - </pattern>");
            writeTextDate(response, last, "<pattern>EEEE, d MMMM yyyy</pattern>");
        }
    } else if (m_groupBy.equals("WEEK")) {
        if (single) {
            writeTableTextId(response, 755);
            writeTextDate(response, begin, "<pattern> w, d MMMM yyyy - </pattern>");
        } else {
            writeTextDate(response, begin, "<pattern>d MMMM yyyy - </pattern>");
        }
        writeTextDate(response, last, "<pattern>d MMMM yyyy</pattern>");
    } else if (m_groupBy.equals("MONTH")) {
        if (single) {
            writeTextDate(response, begin, "<pattern>MMMM yyyy</pattern>");
        } else {
            writeTextDate(response, begin, "<pattern>MMMM yyyy - </pattern>");
            writeTextDate(response, last, "<pattern>MMMM yyyy</pattern>");
        }
    } else if (m_groupBy.equals("3MONTH")) {
        if (single) {
            writeTableTextId(response, 842);
            writeTextDate(response, begin, "<pattern> MMMM - </pattern>");
        } else {
            writeTextDate(response, begin, "<pattern>MMMM yyyy - </pattern>");
        }
        writeTextDate(response, last, "<pattern>MMMM yyyy</pattern>");
    } else if (m_groupBy.equals("YEAR")) {
        if (single) {
            writeTableTextId(response, 432);
            writeTextDate(response, begin, "<pattern> yyyy</pattern>");
        } else {
            writeTextDate(response, begin, "<pattern>yyyy - </pattern>");
            writeTextDate(response, last, "<pattern>yyyy</pattern>");
        }
    } else {
        writeTextDate(response, begin, "<pattern>d MMMM yyyy - </pattern>");
        writeTextDate(response, end, "<pattern>d MMMM yyyy</pattern>");
    }
    writeTitleEnd(response);
}

void XCXmlTableSTD::writeTableInfo(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return;
    const int n = static_cast<int>(m_columns.size());
    char size[48];
    // Integer shares: each of the n columns counts 100 / (n + 1), and the date column takes what
    // is left, rounding included. Two columns give 100 - 2 * 33 = 34.
    std::snprintf(size, sizeof size, "<size>%d</size>", 100 - n * (100 / (n + 1)));
    writeTableInfoStart(response);
    response.writeText("<header><id>DATE</id>");
    response.writeText(size);
    response.writeText("<text>");
    writeTableTextId(response, 922);
    response.writeText("</text><locked>T</locked><order>T</order></header>");
    writeHeaders(response, true);
    response.writeText("</tableInfo>");
    if (m_hasDiscrete)
        stdWriteImages(response);
}

// Steps by the length of the request, which prepareTable has filled in when no dates came: back
// ends where the request begins, next begins where it ends. Period and grouping travel with both
// buttons, so the moved table keeps its form.
void XCXmlTableSTD::writeToolbar(XCHttpResponse& response) {
    if ((m_infoFlags & InfoToolbar) == 0)
        return;
    const XCTimeSpan span = m_requestEnd - m_requestBegin;
    XCString groupBy;
    escapeXmlUtf8(groupBy, m_groupBy);
    char period[64];
    std::snprintf(period, sizeof period, "<period>%d</period>", m_periodSpan.getTotalSeconds());
    const std::string params = std::string(period) + "<groupBy>" + groupBy.data() + "</groupBy>";
    response.writeText("<toolbar>");
    XCDateTime back = stepSpan(m_requestBegin, -1, span);
    if (back.isValid() && back > nowUtc())
        back = XCDateTime(1999, 1, 1, 0, 0, 0, 0, 0); // the free span went below the first date
    writeBackButton(response, back, m_requestBegin, params.c_str());
    writeNextButton(response, m_requestEnd, stepSpan(m_requestEnd, 1, span), params.c_str());
    writeGotoButton(response, m_requestBegin, m_requestEnd,
                    (std::string(period) + "<groupBy>USER</groupBy>").c_str());
    writeGroupByButton(response);
    writePeriodButton(response);
    response.writeText("</toolbar>");
}

// Offers the units longer than the row spacing. With a period of 86400, DAY drops out and WEEK
// comes first; the special periods 0, -1 and -2 are below the listed lengths and leave all five.
void XCXmlTableSTD::writeGroupByButton(XCHttpResponse& response) {
    static const struct {
        const char* name;
        int length;
        int textId;
    } kSpans[] = {{"DAY", 86400, 754},
                  {"WEEK", 604800, 755},
                  {"MONTH", 2678400, 756},
                  {"3MONTH", 7776000, 842},
                  {"YEAR", 31536000, 432}};
    writeButtonHead(response, "BSTD", true, 233, L"SYSTEM-tool_groupby.png");
    char period[64];
    std::snprintf(period, sizeof period, "<params><period>%d</period>", m_periodSpan.getTotalSeconds());
    response.writeText(period);
    writeColumnParams(response);
    response.writeText("</params>");
    const XCDateTime local = XCDateTime::utcToLocal(m_requestBegin);
    for (const auto& option : kSpans) {
        if (option.length <= m_periodSpan.getTotalSeconds())
            continue;
        XCDateTime b, e;
        XCProcessHttpRequestGetLogger::defaultLocalPeriod(XCString(option.name), local, stdFirstDayOfWeek(),
                                                          b, e);
        const std::string params = "<begin>" + stdCompact(XCDateTime::localToUtc(b)) + "</begin><end>" +
                                   stdCompact(XCDateTime::localToUtc(e)) + "</end><groupBy>" + option.name +
                                   "</groupBy>";
        writeRadioOption(response, m_groupBy.equals(option.name), stdTextId(option.textId).c_str(),
                         params.c_str());
    }
    response.writeText("</button>");
}

// Offers the row spacings that fit the request and marks the present one. The button is left out
// when the table has only columns of aggregation 9 or 10, which have no spacing to choose.
void XCXmlTableSTD::writePeriodButton(XCHttpResponse& response) {
    if (!m_hasPeriodic)
        return;
    writeButtonHead(response, "BSTD", true, 232, L"SYSTEM-tool_period.png");
    XCString groupBy;
    escapeXmlUtf8(groupBy, m_groupBy);
    response.writeText("<params><begin>");
    response.writeText(stdCompact(m_requestBegin).c_str());
    response.writeText("</begin><end>");
    response.writeText(stdCompact(m_requestEnd).c_str());
    response.writeText("</end><groupBy>");
    response.writeString(groupBy);
    response.writeText("</groupBy>");
    writeColumnParams(response);
    response.writeText("</params>");
    const int r = m_smallestRecordPeriod;
    const long long requested = (m_requestEnd - m_requestBegin).getTotalSeconds();
    int current = m_periodSpan.getTotalSeconds();
    if (current == 0 && r != kNoRecordPeriod)
        current = r;
    // Both comparisons are strict: a spacing equal to r is already listed by the second option,
    // and one as long as the request is not offered. With r 900 and a request of 86400, 1800 and
    // 3600 remain. An unknown r is larger than the values tested and hides them all.
    const auto ruleA = [&](long long value) { return r > 0 && r < value && value < requested; };
    struct Option {
        int value;
        int textId;
        int parameter; // -1: none
        bool shown;
    };
    // The extra 3600 seconds allow for a local day of 25 hours: at 90000 seconds it is not longer
    // than 86400 + 3600, so the daily spacing stays away; the month's limit works alike. The
    // second entry shows r in seconds below 60 and otherwise in whole minutes, 900 as 15.
    const Option options[] = {
        {-1, 753, -1, true},
        {r, r < 60 ? 35580 : minutesTextId(r / 60), r < 60 ? r : r / 60, r != kNoRecordPeriod},
        {60, 35646, 1, ruleA(60)},
        {300, 757, 5, ruleA(300)},
        {600, 757, 10, ruleA(600)},
        {900, 757, 15, ruleA(900)},
        {1200, 757, 20, ruleA(1200)},
        {1800, 757, 30, ruleA(1800)},
        {3600, 762, -1, ruleA(3600)},
        {86400, 763, 24, ruleA(86400 + 3600)},
        {2678400, 764, -1, ruleA(2678400 + 3600)},
        {-2, 36260, -1, true},
    };
    for (const Option& option : options) {
        if (!option.shown)
            continue;
        std::string text = stdTextId(option.textId);
        if (option.parameter >= 0)
            text = "<textParams>" + text + "<paramInteger>" + std::to_string(option.parameter) +
                   "</paramInteger></textParams>";
        const std::string params = "<period>" + std::to_string(option.value) + "</period>";
        writeRadioOption(response, option.value == current, text.c_str(), params.c_str());
    }
    response.writeText("</button>");
}

// Writes one row for each record, with cells only for columns that have a value. Column positions
// and display factors are looked up once beforehand, because the handler runs for each record.
void XCXmlTableSTD::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                              LoggerDataRecordList* records) {
    std::vector<int> cells;
    std::vector<double> factors;
    for (const SColumn* column : m_columns) {
        cells.push_back(info.indexOfVariable(column->reference));
        factors.push_back(displayFactor(*column));
    }
    const bool day = m_groupBy.equals("DAY"), week = m_groupBy.equals("WEEK");
    const char* pattern = day    ? "<pattern>HH:mm:ss</pattern>"
                          : week ? "<pattern>EEEE dd HH:mm:ss</pattern>"
                                 : "";
    const char* eventPattern = day    ? "<pattern>HH:mm:ss.SSS</pattern>"
                               : week ? "<pattern>EEEE dd HH:mm:ss.SSS</pattern>"
                                      : "";
    // The rows end the table, and every child written before sorts after
    // or before "row" but is never one.
    response.beginRun("row");
    forEachRow(records, [&](const LoggerDataRecord& record) {
        // A failed write returns false, which ends the walk in forEachRow instead of going through
        // the remaining records.
        if (!response.writeText("<row>"))
            return false;
        response.writeText("<id>");
        response.writeText(stdCompact(record.date).c_str());
        response.writeText("</id><size>-5</size>");
        // Set by an event cell; the date cell needs it to choose the pattern with milliseconds,
        // which is why that cell is written after the others.
        bool eventRow = false;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const LoggerDataRecord::Cell* cell = cells[c] >= 0 ? record.cell(cells[c]) : nullptr;
            if (cell == nullptr || !cell->isSet)
                continue;
            const SColumn& column = *m_columns[c];
            const int decimals = column.displayDecimals;
            const double factor = factors[c];
            const XCValueComplex* payload = cell->value.getComplex();
            // A plain number has no payload and counts as kind 1. A kind not handled below is
            // skipped before the column element opens, so no empty column is left behind.
            const int kind = payload != nullptr ? payload->getKind() : 1;
            if (kind != 1 && kind != 4 && kind != 9 && kind != 14)
                continue;
            if (!response.writeText("<column>"))
                break;
            response.writeText("<id>");
            response.writeString(column.name);
            response.writeText("</id>");
            if (kind == 1) {
                const double value = payload != nullptr ? payload->number : cell->value.getDouble();
                const double shown = roundHalfUp(value * factor, decimals);
                response.writeText("<text>");
                response.writeText(stdTextValue(shown, decimals).c_str());
                response.writeText("</text>");
                // The weight is the rounded figure, so cells that look equal also weigh the same.
                writeOrderWeight(response, shown, true);
            } else if (kind == 4) {
                eventRow = true;
                const auto& event = static_cast<const XCValueComplexEVQ&>(*payload);
                response.writeText("<image><imageId>");
                // Type 4 gets an empty image id and a fixed bold text in place of the figures; the
                // other types have a picture.
                if (event.eventType != 4)
                    response.writeText(stdEventImage(event.eventType));
                response.writeText("</imageId></image>");
                if (event.eventType == 4) {
                    response.writeText("<text>");
                    writeTableTextId(response, 35527);
                    response.writeText("</text><cellInfo>");
                    response.writeText("<font><style>BOLD</style><color>0000FF</color>"
                                       "<horizontalAlign>CENTER</horizontalAlign></font>");
                    writeOrderWeight(response, factor * event.value, false);
                    response.writeText("</cellInfo>");
                } else {
                    response.writeText("<text>");
                    response.writeText(
                        stdTextValue(roundHalfUp(event.value * factor, decimals), decimals).c_str());
                    writeEscapedTextStr(response, " (");
                    // A duration of 0 is left out, and a leading > marks an event whose end was
                    // forced.
                    if (event.duration != 0) {
                        if (event.endForced)
                            writeEscapedTextStr(response, ">");
                        XCString duration;
                        formatDurationMilliseconds(static_cast<int64_t>(event.duration), duration);
                        writeEscapedTextStr(response, duration.data());
                    }
                    writeEscapedTextStr(response, " - Vm ");
                    response.writeText(
                        stdTextValue(roundHalfUp(event.averageValue * factor, decimals), decimals).c_str());
                    writeEscapedTextStr(response, " - Va ");
                    response.writeText(
                        stdTextValue(roundHalfUp(event.previousValue * factor, decimals), decimals).c_str());
                    writeEscapedTextStr(response, ")");
                    response.writeText("</text>");
                    writeOrderWeight(response, factor * event.value, true);
                }
            } else if (kind == 9) {
                eventRow = true;
                const auto& event = static_cast<const XCValueComplexXEVQ&>(*payload);
                response.writeText("<image><imageId>");
                response.writeText(stdEventImage(event.eventType));
                response.writeText("</imageId></image><text>");
                // The flag decides, not the number, since a number alone cannot tell a missing
                // value from a real 0; what is missing shows as a question mark.
                if (event.valuePresent)
                    response.writeText(
                        stdTextValue(roundHalfUp(event.value * factor, decimals), decimals).c_str());
                else
                    writeEscapedTextStr(response, "?");
                char phases[64];
                std::snprintf(phases, sizeof phases, " (L%d - L%d)", event.beginPhase, event.endPhase);
                writeEscapedTextStr(response, phases);
                writeEscapedTextStr(response, " (");
                if (event.duration != 0) {
                    if (event.endForced)
                        writeEscapedTextStr(response, ">");
                    XCString duration;
                    formatDurationMilliseconds(static_cast<int64_t>(event.duration), duration);
                    writeEscapedTextStr(response, duration.data());
                }
                writeEscapedTextStr(response, " - Va ");
                if (event.previousValuePresent)
                    response.writeText(
                        stdTextValue(roundHalfUp(event.previousValue * factor, decimals), decimals).c_str());
                else
                    writeEscapedTextStr(response, "?");
                writeEscapedTextStr(response, ")");
                response.writeText("</text>");
                writeOrderWeight(response, factor * event.value, true);
            } else {
                // A stored text fragment goes out re-serialised, every text
                // in it escaped.
                response.writeText("<text>");
                XCXmlTableEVE::writeFragment(response,
                                             static_cast<const XCValueComplexString&>(*payload).text.data());
                response.writeText("</text>");
            }
            response.writeText("</column>");
        }
        if (!response.writeText("<column>"))
            return false;
        response.writeText("<id>DATE</id><text><textDate><date>");
        response.writeText(stdCompact(record.date).c_str());
        response.writeText("</date>");
        response.writeText(eventRow ? eventPattern : pattern);
        response.writeText("</textDate></text>");
        writeDateOrderWeight(response, record.date, true);
        return response.writeText("</column></row>");
    });
}
