/*
 * Turns device event records into a table with a date column and one column per variable.
 * prepareTable settles the period and has the records read; writeTable calls it only when no
 * records are held yet, then takes them over and writes title, column headers and rows in that
 * order. Headers and cells both walk m_columns and use the column name as id, which is what ties a
 * cell to its header. Event texts reach the response escaped or as re-serialised XML.
 */
#include "tables/XCXmlTableEVE.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/writeTextElement.h"
#include "model/values/XCValue.h"

namespace {

// The device text of a column: its reference before the last ".", without
// the prefix of the system's own devices ("R$SYS" and its separator).
XCWString eventDeviceText(const XCWString& reference) {
    // Four prefixes are stripped, each five characters long plus one separator, hence the 6: a
    // device part "R$EVE.ABC" gives "ABC". When nothing follows the prefix the result is empty,
    // and writeTableInfo then leaves the device out of the caption.
    XCWString device, variable;
    splitAtDot(reference, device, variable, true);
    static const wchar_t* const kPrefixes[] = {L"R$CAL", L"R$EVE", L"R$PKC", L"R$SYS"};
    for (const wchar_t* prefix : kPrefixes) {
        if (device.length() >= 5 && std::wcsncmp(device.data(), prefix, 5) == 0) {
            if (device.length() <= 6)
                return XCWString();
            return XCWString(device.data() + 6);
        }
    }
    return device;
}

} // namespace

bool XCXmlTableEVE::prepareTable(XCString& refusal) {
    const XCDateTime earliest = findEarliestDataTime(true);
    const XCDateTime latest = findLatestDataTime(true);
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid()) {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        const bool local = hooks != nullptr && hooks->isLocalVariant();
        // Only the local variant with neither end of the period set gets the whole span of the
        // data. With one end given, or no earliest time, the default period applies instead. If
        // the latest time is unknown, the range ends a fixed span after the earliest.
        if (local && !m_firstRangeBegin.isValid() && !m_lastRangeEnd.isValid() && earliest.isValid()) {
            m_firstRangeBegin = earliest;
            m_lastRangeEnd = latest.isValid() ? latest + XCTimeSpan(0, 0, 0, 1, 0, 0)
                                              : earliest + XCTimeSpan(7, 0, 0, 0, 0, 0);
            m_periodSpan = XCTimeSpan();
        } else {
            applyDefaultPeriod();
        }
    }
    m_dataKnown = earliest.isValid() && latest.isValid();
    return readDeviceRecords(refusal);
}

int XCXmlTableEVE::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    XCString refusal;
    if (!m_deviceRecords && !prepareTable(refusal))
        return 0;
    // Moving the records out empties the member, so they are freed when this call ends and a
    // second call has to prepare again. The local pointer must outlive writeRows, which works on
    // references into the data.
    const std::unique_ptr<XCEveLoggerData> read = std::move(m_deviceRecords);
    if (!read)
        return 0;
    XCEveLoggerData& data = *read;
    writeTitle(response);
    writeTableInfo(response);
    if (!m_dataKnown)
        writePeriodToolbar(response);
    writeRows(response, data.info(), data.records());
    return 1;
}

int XCXmlTableEVE::writeTitle(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return 0;
    response.writeText("<title><text>");
    writeTitlePeriod(response);
    writeTitleEnd(response);
    return 1;
}

int XCXmlTableEVE::writeTableInfo(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return 0;
    char width[48];
    // The columns share the width equally with the date column, which also keeps the divisor above
    // zero. Integer division rounds down: two variables give 33 for each of three columns.
    std::snprintf(width, sizeof width, "<size>%d</size>", 100 / (static_cast<int>(m_columns.size()) + 1));
    writeTableInfoStart(response);
    response.writeText("<header><id>DATE</id>");
    response.writeText(width);
    response.writeText("<text>");
    writeTableTextId(response, 922);
    response.writeText("</text><locked>T</locked><order>T</order></header>");
    for (const SColumn* column : m_columns) {
        response.writeText("<header><id>");
        response.writeString(column->name);
        response.writeText("</id>");
        response.writeText(width);
        response.writeText("<text>");
        const XCWString device = eventDeviceText(column->reference);
        if (!device.isEmpty()) {
            response.writeText("<textStr>");
            writeEscapedWide(response, device);
            response.writeText("</textStr><textStr>.</textStr>");
        }
        if (!column->description.isEmpty())
            writeTextElement(response, column->description, false);
        response.writeText("</text><locked>F</locked><order>F</order></header>");
    }
    response.writeText("</tableInfo>");
    return 1;
}

int XCXmlTableEVE::writeRows(XCHttpResponse& response, const XCEveLoggerInfo& info,
                             EveLoggerDataRecordList& records) {
    // Looked up once before the rows and kept parallel to m_columns, so index c serves both. A
    // negative position means the records do not hold that variable.
    std::vector<int> positions;
    for (const SColumn* column : m_columns)
        positions.push_back(info.indexOfVariable(deviceRecordReference(column->reference)));
    const char* pattern = rowDatePattern();
    // The rows end the table (XmlToJsonStream::beginRun).
    response.beginRun("row");
    for (auto it = records.windowBegin(); it != records.windowEnd(); ++it) {
        const EveLoggerDataRecord& record = *it;
        if (!response.writeText("<row>"))
            break;
        XCString date;
        formatDateTimeCompact(date, record.date(), false, false);
        response.writeText("<id>");
        response.writeString(date);
        response.writeText("</id><size>-5</size><column><id>DATE</id><text>");
        writeTextDate(response, record.date(), pattern);
        response.writeText("</text>");
        writeDateOrderWeight(response, record.date(), true);
        response.writeText("</column>");
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const int position = positions[c];
            // A column without a value at this instant gets no cell at all, so cells have to be
            // matched to headers by id and not by their place in the row.
            if (position < 0 || !record.hasValue(position))
                continue;
            const int count = record.valueCount(position);
            response.writeText("<column><id>");
            response.writeString(m_columns[c]->name);
            response.writeText("</id><text>");
            // Several events of one variable at the same instant share a cell: an HTML paragraph
            // with a line break before each value after the first. These marks are sent as escaped
            // text, so they do not become elements of the document. A single value goes out
            // without them.
            if (count > 1)
                writeEscapedTextStr(response, "<HTML><P>");
            for (int k = 0; k < count; ++k) {
                if (k > 0)
                    writeEscapedTextStr(response, "<BR>");
                XCValue value;
                record.getValue(position, k, value);
                // Wide text is always plain and only needs escaping, narrow text may be an XML
                // fragment, and a value of another type is replaced by a fixed text.
                if (value.getType() == XCValue::TypeWString) {
                    response.writeText("<textStr>");
                    writeEscapedWide(response, XCWString(value.getWString()));
                    response.writeText("</textStr>");
                } else if (value.getType() == XCValue::TypeString) {
                    writeFragment(response, value.getString());
                } else {
                    writeTableTextId(response, 33800);
                }
            }
            if (count > 1)
                writeEscapedTextStr(response, "</P></HTML>");
            response.writeText("</text></column>");
        }
        response.writeText("</row>");
    }
    return 1;
}

void XCXmlTableEVE::writeFragment(XCHttpResponse& response, const char* fragment) {
    // The added root lets a fragment of several sibling elements parse as one document. It is
    // taken as XML only if the root has child elements and no text of its own; plain words such as
    // "Door open" parse too, but leave the root childless and so go out as one escaped string.
    const std::string wrapped = std::string("<text>") + fragment + "</text>";
    XmlDocument document;
    const XmlNode* root = document.parse(wrapped.c_str()) ? document.getRoot() : nullptr;
    if (root != nullptr && root->hasChildren() && root->getText().isEmpty()) {
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
            response.writeXmlNode(*it);
        return;
    }
    writeEscapedTextStr(response, fragment);
}
