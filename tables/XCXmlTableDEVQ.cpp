#include "tables/XCXmlTableDEVQ.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/variables/XCVSUnits.h"

void XCXmlTableDEVQ::settlePeriod() {
    if (m_firstRangeBegin.isValid() && m_lastRangeEnd.isValid())
        return;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const bool local = hooks != nullptr && hooks->isLocalVariant();
    if (local && !m_firstRangeBegin.isValid() && !m_lastRangeEnd.isValid()) {
        // The local program shows the data there is.
        const XCDateTime first = findEarliestDataTime(true);
        if (first.isValid()) {
            const XCDateTime last = findLatestDataTime(true);
            m_firstRangeBegin = first;
            m_lastRangeEnd =
                last.isValid() ? last + XCTimeSpan(0, 0, 0, 1, 0, 0) : first + XCTimeSpan(7, 0, 0, 0, 0, 0);
            m_groupBy = last.isValid() ? XCString("AUTO") : XCString("WEEK");
            m_periodSpan = XCTimeSpan();
            return;
        }
    }
    applyDefaultPeriod();
}

bool XCXmlTableDEVQ::prepareTable(XCString& refusal) {
    settlePeriod();
    return readPeriodRecords(refusal);
}

int XCXmlTableDEVQ::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    XCString refusal;
    if (!m_periodRecords && !prepareTable(refusal))
        return 0;
    const std::unique_ptr<XCLoggerData> read = std::move(m_periodRecords);
    if (!read)
        return 0;
    XCLoggerData& data = *read;
    LoggerDataRecordList* records = data.recordsForPeriod(XCTimeSpan());
    writeTitle(response);
    writeTableInfo(response);
    writeToolbar(response);
    if (records != nullptr && records->windowBegin() != records->windowEnd() && !m_columns.empty())
        writeRows(response, data.info(), *records);
    return 1;
}

void XCXmlTableDEVQ::writeTitle(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return;
    response.writeText("<title><text>");
    writeTitlePeriod(response);
    writeTitleEnd(response);
}

void XCXmlTableDEVQ::writeTableInfo(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return;
    writeTableInfoStart(response);
    response.writeText("<header><id>DURATION</id><size>25</size><text><textId>IDS_32726</textId></text>"
                       "<locked>F</locked><order>T</order></header>");
    writeHeaders(response, false);
    response.writeText("</tableInfo>");
}

void XCXmlTableDEVQ::writeToolbar(XCHttpResponse& response) {
    if ((m_infoFlags & InfoToolbar) == 0)
        return;
    response.writeText("<toolbar>");
    XCString groupBy;
    escapeXmlUtf8(groupBy, m_groupBy);
    XCString extra("<groupBy>");
    extra += groupBy;
    extra += "</groupBy>";
    const XCDateTime& begin = m_firstRangeBegin;
    const XCDateTime& end = m_lastRangeEnd;
    writeBackButton(response, tablePeriodBack(m_groupBy, begin, end), begin, extra.data());
    writeNextButton(response, end, tablePeriodNext(m_groupBy, begin, end), extra.data());
    writeGotoButton(response, begin, end, "<groupBy>USER</groupBy>");
    writeGroupByButton(response, m_periodSpan.getTotalSeconds());
    response.writeText("</toolbar>");
}

void XCXmlTableDEVQ::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                               LoggerDataRecordList& records) {
    std::vector<int> positions;
    for (const SColumn* column : m_columns)
        positions.push_back(info.indexOfVariable(column->reference));
    std::vector<SDurationRow> rows;
    for (auto it = records.windowBegin(); it != records.windowEnd(); ++it) {
        for (size_t k = 0; k < m_columns.size(); ++k) {
            const LoggerDataRecord::Cell* cell = positions[k] >= 0 ? it->cell(positions[k]) : nullptr;
            if (cell == nullptr || !cell->isSet)
                continue;
            const XCValueComplex* payload = cell->value.getComplex();
            if (payload == nullptr || payload->getKind() != 4)
                continue;
            const XCValueComplexEVQ& event = static_cast<const XCValueComplexEVQ&>(*payload);
            const double t = event.duration, v = event.value;
            // A duration that is no number has no place among the rows.
            if (std::isnan(t))
                continue;
            auto row = std::lower_bound(rows.begin(), rows.end(), t,
                                        [](const SDurationRow& r, double d) { return r.duration < d; });
            if (row == rows.end() || row->duration != t)
                row = rows.insert(row, SDurationRow{t, 0, {}});
            ++row->count;
            auto found = std::find_if(row->cells.begin(), row->cells.end(),
                                      [&](const SDurationCell& c) { return c.column == m_columns[k]; });
            if (found == row->cells.end()) {
                row->cells.push_back(SDurationCell{m_columns[k], v, v, 1});
            } else {
                ++found->count;
                found->maximum = std::max(found->maximum, v);
                found->minimum = std::min(found->minimum, v);
            }
        }
    }
    // The rows end the table (XmlToJsonStream::beginRun).
    response.beginRun("row");
    for (const SDurationRow& row : rows) {
        if (!response.writeText("<row>"))
            break;
        char text[128];
        std::snprintf(text, sizeof text, "<id>%lld</id><size>-5</size>",
                      static_cast<long long>(wholeMilliseconds(row.duration)));
        response.writeText(text);
        XCString duration;
        formatDurationMilliseconds(wholeMilliseconds(row.duration), duration);
        response.writeText("<column><id>DURATION</id><text><textStr>");
        response.writeString(duration);
        response.writeText("</textStr><textStr> (</textStr>");
        writeTextValueElement(response, row.count, 0, false);
        response.writeText("<textStr>)</textStr></text>");
        writeOrderWeight(response, row.duration, true);
        response.writeText("</column>");
        for (const SDurationCell& cell : row.cells) {
            const SColumn& column = *cell.column;
            response.writeText("<column><id>");
            response.writeString(column.name);
            response.writeText("</id><text>");
            writeTextValueElement(response, cell.count, 0, false);
            response.writeText("<textStr> (</textStr>");
            const double minimum = displayValue(column, cell.minimum);
            writeTextValueElement(response, minimum, column.displayDecimals, true);
            if (cell.count > 1) {
                response.writeText("<textStr> - </textStr>");
                writeTextValueElement(response, displayValue(column, cell.maximum), column.displayDecimals,
                                      true);
            }
            XCWString unit;
            formatUnitText(unit, column.unit, column.displayUnitsFactor);
            if (!unit.isEmpty()) {
                response.writeText("<textStr>");
                writeEscapedWide(response, unit);
                response.writeText("</textStr>");
            }
            response.writeText("<textStr>)</textStr></text>");
            writeOrderWeight(response, cell.count * 1000.0 + minimum, true);
            response.writeText("</column>");
        }
        response.writeText("</row>");
    }
}
