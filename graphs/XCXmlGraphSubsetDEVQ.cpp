/*
 * Writes the quality events of one variable as a cloud of points, duration across and value up.
 * The info flags choose independently whether the drawing style with title and legend, and whether
 * the points, are included. The points are gathered from the whole record list, sorted while they
 * are collected, and converted to display units only when written.
 */
#include "graphs/XCXmlGraphSubsetDEVQ.h"

#include <cstdio>
#include <list>
#include <memory>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "graphs/GraphParameters.h"
#include "graphs/GraphText.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexEVQ.h"

XCXmlGraphSubsetDEVQ::XCXmlGraphSubsetDEVQ(const XCWString& variableName, const VariableInfo& info)
    : XCXmlGraphSubsetEvents(variableName, info) {}

int XCXmlGraphSubsetDEVQ::writeXml(XCHttpResponse& out, const GraphParameters& parameters,
                                   const XCLoggerInfo& info, LoggerDataRecordList& records) {
    out.writeText("<subset>");
    writeId(out);
    if ((parameters.infoFlags & kGraphInfoGraphInfo) != 0) {
        out.writeText(
            "<graphInfo><modified>T</modified><type>POINT</type><style>CIRCLE5X5</style></graphInfo>");
        writeTitle(out);
        writeLegend(out);
    }
    if ((parameters.infoFlags & kGraphInfoValues) != 0) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "<xDecimals>0</xDecimals><yDecimals>%d</yDecimals><period>1</period>",
                      m_displayDecimals);
        out.writeText(text);
        const int column = info.indexOfVariable(m_variableName);
        // A variable that is not among the info's columns still yields a complete element, just
        // without points.
        if (column >= 0) {
            // Rising duration, then rising value; a new event goes before the
            // earlier ones equal to it.
            std::list<std::unique_ptr<XCValueComplexEVQ>> events;
            for (auto it = records.begin(); it != records.end(); ++it) {
                const LoggerDataRecord::Cell* cell = it->cell(column);
                const XCValueComplex* payload =
                    cell != nullptr && cell->isSet ? cell->value.getComplex() : nullptr;
                // Records whose cell is missing, unset or of another kind are skipped, which also
                // makes the cast below valid.
                if (payload == nullptr || payload->getKind() != XCValueComplex::KindEVQ)
                    continue;
                // The list owns copies of the events, so sorting leaves the records as they are.
                std::unique_ptr<XCValueComplexEVQ> copy(new XCValueComplexEVQ());
                copy->assign(*static_cast<const XCValueComplexEVQ*>(payload));
                auto at = events.begin();
                // Stops at the first event that must follow the new one. With (20, 210), (20, 230)
                // and (50, 180) in the list, a new (20, 230) passes the first and goes in before
                // the second. The scan starts from the front for each event, so the work grows
                // with the square of their number.
                while (at != events.end() &&
                       !((*at)->duration > copy->duration ||
                         ((*at)->duration == copy->duration && (*at)->value >= copy->value)))
                    ++at;
                events.insert(at, std::move(copy));
            }
            for (const auto& event : events) {
                std::snprintf(text, sizeof text, "<value><x>%d</x><y>", static_cast<int>(event->duration));
                out.writeText(text);
                // Sorting used the logged values; rounding happens only here, so it cannot alter
                // the order.
                writeGraphDouble(out, shown(event->value));
                out.writeText("</y></value>");
            }
        }
    }
    out.writeText("</subset>");
    return 1;
}
