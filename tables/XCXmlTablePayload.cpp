#include "tables/XCXmlTablePayload.h"

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplex.h"

int XCXmlTablePayload::writeTable(const XCHttpRequestHeader&, XCHttpResponse& response) {
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid())
        applyDefaultPeriod();
    if (!m_firstRangeBegin.isValid() || !m_lastRangeEnd.isValid())
        return 0;
    XCLoggerData data;
    if (!loadPeriodRecords(data))
        return 0;
    LoggerDataRecordList* records = data.recordsForPeriod(XCTimeSpan());
    writeTitle(response);
    writeTableInfo(response);
    writePeriodToolbar(response);
    if (records != nullptr)
        writeRows(response, data.info(), *records);
    return 1;
}

int XCXmlTablePayload::writeTitle(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
        return 0;
    response.writeText("<title><text>");
    writeEscapedTextStr(response, "<HTML><P align='CENTER'>");
    writeTitlePeriod(response);
    writeEscapedTextStr(response, "</P></HTML>");
    writeTitleEnd(response);
    return 1;
}

int XCXmlTablePayload::writeTableInfo(XCHttpResponse& response) {
    if ((m_infoFlags & InfoTableInfo) == 0)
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
        response.writeText("</text><locked>T</locked><order>T</order>");
        if (header.descending)
            response.writeText("<orderBy>DESCENDING</orderBy>");
        response.writeText("</header>");
    }
    response.writeText("</tableInfo>");
    return 1;
}

int XCXmlTablePayload::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                                 LoggerDataRecordList& records) {
    std::vector<int> positions;
    for (const SColumn* column : m_columns)
        positions.push_back(info.indexOfVariable(column->reference));
    for (auto it = records.windowBegin(); it != records.windowEnd(); ++it) {
        const LoggerDataRecord& record = *it;
        for (const int position : positions) {
            const LoggerDataRecord::Cell* cell = position >= 0 ? record.cell(position) : nullptr;
            if (cell == nullptr || !cell->isSet)
                continue;
            const XCValueComplex* payload = cell->value.getComplex();
            if (payload == nullptr || payload->getKind() != payloadKind())
                continue;
            const size_t count = entryCount(*payload);
            for (size_t entry = 0; entry < count; ++entry) {
                if (!response.writeText("<row>"))
                    continue;
                writeEntry(response, record.date, position, *payload, entry);
                response.writeText("</row>");
            }
        }
    }
    return 1;
}
