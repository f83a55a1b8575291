/*
 * Provides the shared frame for tables that list the entries of a structured payload held in
 * periodic records. prepareTable reads the records of the period, and writeTable then lets the
 * kind inspect them before it writes title, headers, toolbar and rows. Derived kinds plug in
 * through virtual methods: payloadKind selects the cells, entryCount and keepsEntry select the
 * entries, and writeEntry fills each row. The remaining methods are building blocks for those
 * kinds, such as ready-made columns, row ids, filter options and unit texts.
 */
#include "tables/XCXmlTablePayload.h"

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/time/DateTimeTexts.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "foundation/text/VariableNames.h"
#include "foundation/text/TextIds.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplex.h"

#include <cstdio>

bool XCXmlTablePayload::prepareTable(XCString& refusal) {
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid())
        applyDefaultPeriod();
    return readPeriodRecords(refusal);
}

int XCXmlTablePayload::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    XCString refusal;
    // Skips the reading when prepareTable has already run. The refusal words stay in this local,
    // so only a direct call of prepareTable delivers them.
    if (!m_periodRecords && !prepareTable(refusal))
        return 0;
    // The local owner keeps the records alive until the table is written, and the emptied member
    // makes a later call read again. Pointers into the records that a kind collects in
    // inspectRecords must not be used after this method returns.
    const std::unique_ptr<XCLoggerData> read = std::move(m_periodRecords);
    if (!read)
        return 0;
    XCLoggerData& data = *read;
    LoggerDataRecordList* records = data.recordsForPeriod(XCTimeSpan());
    // Inspection comes before the first write because title and toolbar may depend on what it
    // collects. With no record list, the title, headers and empty table still go out and the
    // result is 1.
    if (records != nullptr)
        inspectRecords(data.info(), *records);
    writeTitle(response);
    writeTableInfo(response);
    writePeriodToolbar(response);
    if (records != nullptr)
        writeRows(response, data.info(), *records);
    return 1;
}

void XCXmlTablePayload::writeFilterButtonHead(XCHttpResponse& response, int textId, const wchar_t* image) {
    writeButtonHead(response, "BSTD", true, textId, image);
    response.writeText("<params>");
    writeTableDateElement(response, "begin", m_firstRangeBegin);
    writeTableDateElement(response, "end", m_lastRangeEnd);
    writeColumnParams(response);
    // The current grouping is sent along with period and columns, so choosing an option of this
    // button does not lose it.
    response.writeString(tableFilterElement("groupBy", m_groupBy));
    response.writeText("</params>");
}

XCString XCXmlTablePayload::titleOpening() const {
    return XCString("<HTML><P align='CENTER'>");
}

int XCXmlTablePayload::writeTitle(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return 0;
    response.writeText("<title><text>");
    // The temporary string lives until the end of this statement, long enough for data(). An
    // override of titleOpening must open the same HTML and P tags, because the closing text below
    // is fixed.
    writeEscapedTextStr(response, titleOpening().data());
    if (titleNamesDevices()) {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i > 0)
                writeEscapedTextStr(response, "<BR>");
            XCWString device, variable;
            splitAtDot(m_columns[i]->reference, device, variable, false);
            response.writeText("<textStr>");
            writeEscapedWide(response, device);
            response.writeText("</textStr>");
        }
        writeEscapedTextStr(response, "<BR>");
    }
    writeTitlePeriod(response);
    writeEscapedTextStr(response, "</P></HTML>");
    writeTitleEnd(response);
    return 1;
}

int XCXmlTablePayload::writeTableInfo(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return 0;
    XCString unit;
    // The unit is asked for before anything is written, so a failure leaves no half-written
    // element behind.
    if (!headerUnit(unit))
        return 0;
    writeTableInfoStart(response);
    size_t count = 0;
    const Header* list = headers(count);
    for (size_t i = 0; i < count; ++i) {
        const Header& header = list[i];
        response.writeText("<header><id>");
        response.writeText(header.id);
        response.writeText("</id>");
        response.writeText(header.size);
        response.writeText("<text>");
        writeTableTextId(response, header.textId);
        if (header.extraText != nullptr)
            writeEscapedTextStr(response, header.extraText);
        // Brackets and unit are separate texts after the caption, so a unit of kWh reads as the
        // caption followed by (kWh). An empty unit leaves out the brackets too.
        if (header.withUnit && !unit.isEmpty()) {
            response.writeText("<textStr> (</textStr>");
            writeEscapedTextStr(response, unit.data());
            response.writeText("<textStr>)</textStr>");
        }
        response.writeText("</text><locked>T</locked><order>T</order>");
        if (header.descending)
            response.writeText("<orderBy>DESCENDING</orderBy>");
        response.writeText("</header>");
    }
    response.writeText("</tableInfo>");
    return 1;
}

// Appends to the vector without clearing it, and stores bare pointers, so the records must outlive
// their use. Entries are not filtered: keepsEntry is applied only in writeRows.
void XCXmlTablePayload::payloadCells(const XCLoggerInfo& info, LoggerDataRecordList& records,
                                     std::vector<const XCValueComplex*>& payloads) const {
    std::vector<int> indexes;
    for (const SColumn* column : m_columns)
        indexes.push_back(info.indexOfVariable(column->reference));
    for (auto it = records.windowBegin(); it != records.windowEnd(); ++it)
        for (const int index : indexes) {
            // A negative index means the records lack the column's variable; it must not reach
            // cell().
            const LoggerDataRecord::Cell* cell = index >= 0 ? it->cell(index) : nullptr;
            if (cell == nullptr || !cell->isSet)
                continue;
            const XCValueComplex* payload = cell->value.getComplex();
            if (payload != nullptr && payload->getKind() == payloadKind())
                payloads.push_back(payload);
        }
}

int XCXmlTablePayload::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                                 LoggerDataRecordList& records) {
    std::vector<int> indexes;
    for (const SColumn* column : m_columns)
        indexes.push_back(info.indexOfVariable(column->reference));
    // The rows end the table (XmlToJsonStream::beginRun).
    response.beginRun("row");
    for (auto it = records.windowBegin(); it != records.windowEnd(); ++it) {
        const LoggerDataRecord& record = *it;
        // Two numbers are in play: position is the column's place in the table, index its place in
        // the record. If the second of three columns is not in the records, its index is negative
        // and it is skipped, but the third still reports position 2.
        for (size_t position = 0; position < indexes.size(); ++position) {
            const int index = indexes[position];
            const LoggerDataRecord::Cell* cell = index >= 0 ? record.cell(index) : nullptr;
            if (cell == nullptr || !cell->isSet)
                continue;
            const XCValueComplex* payload = cell->value.getComplex();
            // Entry methods cast the payload without a check of their own, so this comparison must
            // come before any of them is called.
            if (payload == nullptr || payload->getKind() != payloadKind())
                continue;
            const size_t count = entryCount(*payload);
            for (size_t entry = 0; entry < count; ++entry) {
                if (!keepsEntry(*payload, entry))
                    continue;
                // A client that has gone takes no more rows.
                if (!response.writeText("<row>"))
                    return 0;
                writeEntry(response, record.date, static_cast<int>(position), *payload, entry);
                response.writeText("</row>");
            }
        }
    }
    return 1;
}

bool XCXmlTablePayload::firstDeviceVariableUnit(const wchar_t* variable, XCString& unit) const {
    if (m_columns.empty())
        return false;
    XCWString device, rest;
    // Only the device part is used; the variable comes from the parameter, not from the column.
    splitAtDot(m_columns.front()->reference, device, rest, false);
    XCDriver* driver = findDriver(device);
    if (driver == nullptr)
        return false;
    bool found = false;
    XCDriver::VariableHandle handle;
    // Past this point there is no early return: the handle is released whenever it was obtained,
    // and the driver in every case. On failure unit keeps whatever the caller put there.
    if (driver->getVariableHandle(variable, handle)) {
        VariableInfo info;
        if (driver->getVariableInfoByHandle(handle, info)) {
            XCWString text;
            formatUnitText(text, info.unit, info.displayUnitsFactor);
            wideToUtf8(unit, text);
            found = true;
        }
        driver->releaseVariableHandle(handle);
    }
    releaseDriver(driver);
    return found;
}

void XCXmlTablePayload::writeRowId(XCHttpResponse& response, const XCDateTime& date, int position) {
    XCString compact;
    formatDateTimeCompact(compact, date, false, false);
    response.writeText("<id>");
    response.writeString(compact);
    // Position 2 adds _2, which keeps columns of the same date apart; a negative position leaves
    // the date alone.
    if (position >= 0) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "_%d", position);
        response.writeText(suffix);
    }
    response.writeText("</id><size>-5</size>");
}

void XCXmlTablePayload::writeDateColumn(XCHttpResponse& response, const char* id, const XCDateTime& date,
                                        const char* pattern) {
    response.writeText("<column><id>");
    response.writeText(id);
    response.writeText("</id>");
    if (date.isValid()) {
        response.writeText("<text>");
        writeTextDate(response, date, pattern);
        response.writeText("</text>");
        writeDateOrderWeight(response, date, true);
    } else {
        writeOrderWeight(response, 0.0, true);
    }
    response.writeText("</column>");
}

void XCXmlTablePayload::writeIntegerColumn(XCHttpResponse& response, const char* id, int32_t value,
                                           double weight) {
    // The fixed text takes 103 characters and an int32_t at most 11, so 160 hold it with the
    // terminator. A longer template needs the size checked again.
    char text[160];
    std::snprintf(text, sizeof text,
                  "<text><textValue><value>%d</value><decimals>0</decimals><rightPadding>0</rightPadding>"
                  "</textValue></text>",
                  value);
    response.writeText("<column><id>");
    response.writeText(id);
    response.writeText("</id>");
    response.writeText(text);
    writeOrderWeight(response, weight, true);
    response.writeText("</column>");
}

void XCXmlTablePayload::writeTextIdOption(XCHttpResponse& response, bool checked, int textId, int param,
                                          const char* params) {
    XCString narrowId;
    makeStringId(textId, narrowId);
    char buffer[160];
    // Zero doubles as the sign for no integer, so a text that needs the number 0 filled in cannot
    // be requested this way.
    if (param == 0)
        std::snprintf(buffer, sizeof buffer, "<textId>%s</textId>", narrowId.data());
    else
        std::snprintf(buffer, sizeof buffer,
                      "<textParams><textId>%s</textId><paramInteger>%d</paramInteger></textParams>",
                      narrowId.data(), param);
    writeRadioOption(response, checked, buffer, params);
}

// Only the value is escaped. The name goes into both tags as it is, so it must already be a valid
// element name.
XCString tableFilterElement(const char* name, const XCString& value) {
    XCString escaped;
    escapeXmlUtf8(escaped, value);
    XCString open("<"), close("</");
    open.append(XCString(name));
    open.append(XCString(">"));
    close.append(XCString(name));
    close.append(XCString(">"));
    open.append(escaped);
    open.append(close);
    return open;
}
