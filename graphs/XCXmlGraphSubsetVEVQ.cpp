/*
 * Turns the voltage profiles of logged quality events into one XML line series, and each event's
 * start and end into two vertical markers. writeXml emits the series and writeAnnotations the
 * markers; each looks up the variable's column afresh, so neither needs the other to run first.
 * Both walk the records through vevqEventOf, which filters out cells without a quality event. The
 * column also picks the colour, so that a line and its markers match.
 */
#include "graphs/XCXmlGraphSubsetVEVQ.h"

#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "graphs/GraphParameters.h"
#include "graphs/GraphText.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexEVQ.h"

namespace {

// The quality event of a set cell; null for anything else.
const XCValueComplexEVQ* vevqEventOf(const LoggerDataRecord& record, int column) {
    const LoggerDataRecord::Cell* cell = record.cell(column);
    // A missing cell, an unset cell and a cell without a complex value all end as a null payload,
    // so callers need one test only.
    const XCValueComplex* payload = cell != nullptr && cell->isSet ? cell->value.getComplex() : nullptr;
    // The kind test is what makes the static_cast below valid; the returned pointer still belongs
    // to the record.
    if (payload == nullptr || payload->getKind() != XCValueComplex::KindEVQ)
        return nullptr;
    return static_cast<const XCValueComplexEVQ*>(payload);
}

// One vertical marker; the start marker carries the dash and a second dot
// length.
void vevqWriteMarker(XCHttpResponse& out, const XCDateTime& at, int colour, int space, bool start,
                     int height) {
    char text[256];
    out.writeText("<annotation><type>VERTICAL</type><xScale>ABSOLUTE</xScale><xLimit>");
    writeGraphDate(out, at);
    // The mask keeps 24 bits, so "%06X" prints exactly six digits even for a negative colour.
    std::snprintf(text, sizeof text,
                  "</xLimit><graphInfo><width>1</width><color>%06X</color><style>DOT</style>"
                  "<spaceLength>%d</spaceLength><dotLength>1</dotLength>",
                  static_cast<unsigned>(colour) & 0xFFFFFFu, space);
    out.writeText(text);
    if (start)
        out.writeText("<dashLength>6</dashLength><dotLength>2</dotLength>");
    // The start label is placed RIGHT and the end label LEFT.
    std::snprintf(text, sizeof text,
                  "</graphInfo><annotationText><xPosition>%s</xPosition><yScale>RELATIVE</yScale>"
                  "<y>%d</y><text><textDate><date>",
                  start ? "RIGHT" : "LEFT", height);
    out.writeText(text);
    writeGraphDate(out, at);
    out.writeText("</date></textDate></text></annotationText></annotation>");
}

} // namespace

XCXmlGraphSubsetVEVQ::XCXmlGraphSubsetVEVQ(const XCWString& variableName, const VariableInfo& info)
    : XCXmlGraphSubsetEvents(variableName, info) {}

int XCXmlGraphSubsetVEVQ::writeXml(XCHttpResponse& out, const GraphParameters& parameters,
                                   const XCLoggerInfo& info, LoggerDataRecordList& records) {
    // A negative column means that the logger does not record the variable: the subset is still
    // written, with a white line and no points.
    const int column = info.indexOfVariable(m_variableName);
    out.writeText("<subset>");
    writeId(out);
    char text[256];
    if ((parameters.infoFlags & kGraphInfoGraphInfo) != 0) {
        std::snprintf(text, sizeof text,
                      "<graphInfo><modified>T</modified><type>LINE</type><style>SOLID</style>"
                      "<color>%06X</color></graphInfo>",
                      column < 0 ? 0xFFFFFFu : static_cast<unsigned>(columnColour(column)));
        out.writeText(text);
        writeTitle(out);
        writeLegend(out);
    }
    if ((parameters.infoFlags & kGraphInfoValues) != 0) {
        std::snprintf(text, sizeof text,
                      "<xDecimals>0</xDecimals><yDecimals>%d</yDecimals><period>0.020</period>",
                      m_displayDecimals);
        out.writeText(text);
        if (column >= 0)
            for (auto it = records.begin(); it != records.end(); ++it) {
                const XCValueComplexEVQ* event = vevqEventOf(*it, column);
                if (event == nullptr)
                    continue;
                // The two lists may differ in length, so the shorter one sets the count: 5 times
                // and 4 values give 4 points.
                const size_t n = event->profileTimes.size() < event->profileValues.size()
                                     ? event->profileTimes.size()
                                     : event->profileValues.size();
                for (size_t i = 0; i < n; ++i) {
                    out.writeText("<value><x>");
                    writeGraphDate(out, event->profileTimes[i]);
                    out.writeText("</x><y>");
                    writeGraphDouble(out, shown(event->profileValues[i]));
                    out.writeText("</y></value>");
                }
            }
    }
    out.writeText("</subset>");
    return 1;
}

int XCXmlGraphSubsetVEVQ::writeAnnotations(XCHttpResponse& out, const GraphParameters& parameters,
                                           const XCLoggerInfo& info, LoggerDataRecordList& records) {
    const int column = info.indexOfVariable(m_variableName);
    if ((parameters.infoFlags & kGraphInfoValues) == 0 || column < 0)
        return 0;
    const int colour = columnColour(column);
    // Each column's labels sit 5 lower than those of the column before, with a floor of 5: column
    // 0 gives 95, column 3 gives 80, column 18 and above give 5.
    const int height = 95 - 5 * column < 5 ? 5 : 95 - 5 * column;
    for (auto it = records.begin(); it != records.end(); ++it) {
        const XCValueComplexEVQ* event = vevqEventOf(*it, column);
        if (event == nullptr)
            continue;
        const XCDateTime start = it->date;
        // The record's date is the event's start; the end is worked out from the duration.
        const XCDateTime end = start + XCTimeSpan(0, 0, 0, 0, static_cast<int32_t>(event->duration), 0);
        // The dot spacing grows with the column (2 for column 0, 5 for column 3), so markers of
        // different variables at one time differ in pattern as well as colour.
        vevqWriteMarker(out, start, colour, column + 2, true, height);
        // The end label goes 2 below the start label, 93 against 95 for column 0, which keeps the
        // two apart when the event is short.
        vevqWriteMarker(out, end, colour, column + 2, false, height - 2);
    }
    return 1;
}
