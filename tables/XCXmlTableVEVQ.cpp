/*
 * Renders one logged record of quality events twice, first as a descriptive title and then as rows
 * of samples. Both passes walk the same columns and fetch each event afresh from the record,
 * skipping a column without one, so neither depends on state left by the other.
 */
#include "tables/XCXmlTableVEVQ.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/writeTextElement.h"
#include "model/values/XCValueComplexEVQ.h"

void XCXmlTableVEVQ::writeTitle(XCHttpResponse& response, const XCLoggerInfo& info,
                                const LoggerDataRecord* shown) {
    // Both exits come before the title is opened, so a skipped title leaves no unclosed element
    // behind.
    if ((m_infoFlags & InfoTableInfo) == 0 || shown == nullptr)
        return;
    response.writeText("<title><text>");
    // The HTML tags are escaped because they travel as character data inside the XML text; the
    // paragraph opened here is closed after the loop.
    writeEscapedTextStr(response, "<HTML><P align='CENTER'>");
    writeTextDate(response, shown->date, "");
    for (const SColumn* column : m_columns) {
        // The cast is unchecked, so the number passed must select the payload that holds this
        // class.
        const XCValueComplexEVQ* event =
            static_cast<const XCValueComplexEVQ*>(cellPayload(info, *shown, *column, 4));
        if (event == nullptr)
            continue;
        writeEscapedTextStr(response, "<BR>");
        XCWString device, variable;
        splitAtDot(column->reference, device, variable, false);
        response.writeText("<textStr>");
        writeEscapedWide(response, device);
        response.writeText("</textStr><textStr>.</textStr>");
        writeTextElement(response, column->description, false);
        response.writeText("<textStr>: </textStr>");
        // Kinds 0 and 1 have their own texts; every other value falls to 33027.
        writeTableTextId(response, event->eventType == 0 ? 33025 : event->eventType == 1 ? 33026 : 33027);
        // A zero duration drops the whole bracket. With endForced set, ">" precedes the time,
        // marking it as a lower bound.
        if (event->duration != 0) {
            response.writeText("<textStr> (</textStr>");
            if (event->endForced != 0)
                writeEscapedTextStr(response, ">");
            XCString duration;
            formatDurationMilliseconds(wholeMilliseconds(event->duration), duration);
            response.writeText("<textStr>");
            response.writeString(duration);
            response.writeText("</textStr><textStr>)</textStr>");
        }
        response.writeText("<textStr>, </textStr>");
        // All three values go through the column's own conversion and decimals, so they stay
        // comparable with each other.
        writeTextValueElement(response, displayValue(*column, event->value), column->displayDecimals, true);
        response.writeText("<textStr> % Vn (Vm </textStr>");
        writeTextValueElement(response, displayValue(*column, event->averageValue), column->displayDecimals,
                              true);
        response.writeText("<textStr> % Vn, Va </textStr>");
        writeTextValueElement(response, displayValue(*column, event->previousValue), column->displayDecimals,
                              true);
        response.writeText("<textStr> % Vn)</textStr>");
    }
    // The title's own closing tags are left to writeTitleEnd, which therefore has to come last.
    writeEscapedTextStr(response, "</P></HTML>");
    writeTitleEnd(response);
}

void XCXmlTableVEVQ::writeTableInfo(XCHttpResponse& response) {
    writeTableInfoWithFirstHeader(response, "DATE", "<textId>IDS_00922</textId>");
}

void XCXmlTableVEVQ::writeRows(XCHttpResponse& response, const XCLoggerInfo& info,
                               const LoggerDataRecord& shown) {
    std::vector<SDateRow> rows;
    for (const SColumn* column : m_columns) {
        const XCValueComplexEVQ* event =
            static_cast<const XCValueComplexEVQ*>(cellPayload(info, shown, *column, 4));
        if (event == nullptr)
            continue;
        // Rows gather over all columns before writing, since a later column may bring an earlier
        // date.
        addDateSamples(rows, event->profileTimes, event->profileValues, column);
    }
    writeDateRows(response, rows, false, "", true);
}
