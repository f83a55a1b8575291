/*
 * Writes one variable's logged values as a series of dated points. The constructor runs
 * setVariableInfo, which fixes the title, legend kind, aggregation and powers of ten; writeXml
 * reads them later and, as infoFlags ask, writes the presentation, device name and legend, then
 * the decimals, period and points. Style and marker are settled only when the presentation is
 * first written and are then kept until setVariableInfo resets them. The marker counter is shared
 * by all series of the process.
 */
#include "graphs/XCXmlGraphSubsetSTD.h"

#include <atomic>
#include <cstdio>

#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlEscape.h"
#include "graphs/GraphParameters.h"
#include "graphs/GraphText.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/writeTextElement.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValueComplexEVQ.h"
#include "model/values/XCValueComplexXEVQ.h"

namespace {

const int kAggregationDifferential = 8;
const int kAggregationDiscrete = 10;
// Tested as a bit, whereas the two values above are compared with the whole aggregation. An
// aggregation with this bit set equals neither of them and so is drawn as a line.
const int kAggregationPowerFactorBit = 0x80;
const int kEvqEventNotShown = 4;

std::atomic<int> g_markerCounter{0};

// "<value><x>date</x><y>" + number + "</y>" (the caller closes the element).
void stdBeginPoint(XCHttpResponse& out, const XCDateTime& date, double y) {
    out.writeText("<value><x>");
    writeGraphDate(out, date);
    out.writeText("</x><y>");
    writeGraphDouble(out, y);
    out.writeText("</y>");
}

bool stdStartsWith(const XCWString& text, const wchar_t* head) {
    return text.find(head) == 0;
}

} // namespace

XCXmlGraphSubsetSTD::XCXmlGraphSubsetSTD(const GraphVariableRequest& request, const VariableInfo& info)
    : XCXmlGraphSubset(request.name), m_minValue(request.minValue), m_maxValue(request.maxValue),
      m_hasMaxValue(request.hasMaxValue), m_hasMinValue(request.hasMinValue) {
    setVariableInfo(request.name, request.scaleKind, info);
}

void XCXmlGraphSubsetSTD::setVariableInfo(const XCWString& name, int scaleKind, const VariableInfo& info) {
    m_infoName = XCWString(info.name != nullptr ? info.name : L"");
    m_aggregation = info.aggregation;
    m_unit = info.unit;
    m_storedPower = info.unitsFactor;
    m_decimals = info.decimals;
    m_displayPower = info.displayUnitsFactor;
    m_displayDecimals = info.displayDecimals;
    m_storePeriod = info.storePeriodSeconds;
    m_propertyFlags = info.flags.to_ullong();
    m_scaleKind = scaleKind;
    // -1 means undecided for both; writePresentation fills them in when it needs them.
    m_styleKind = -1;
    m_marker = -1;

    // The description, then " [engine:qualifier]" for a variable of another
    // engine or a discriminator's slot.
    m_title = XCString(info.description != nullptr ? info.description : "");
    XCWString scope, qualifier, goBack, count, device, variable;
    splitGoBackVariableName(name, scope, qualifier, goBack, count, device, variable);
    if (!scope.isEmpty() || !qualifier.isEmpty()) {
        XCWString suffix(L" [");
        if (!scope.isEmpty()) {
            // The engine is the scope up to its last dot, or the whole scope when it has none.
            // Scope E1.X with qualifier 2 gives " [E1:2]", and the qualifier alone gives " [2]".
            const int32_t dot = scope.reverseFind(L'.');
            XCWString engine;
            engine.assignLeft(scope, dot < 0 ? scope.length() : dot);
            suffix += engine;
            suffix += L":";
        }
        suffix += qualifier;
        suffix += L"]";
        // Only the suffix is escaped, and before it is joined: m_title carries the textStr tags
        // themselves, and escaping the finished title would turn them into visible text.
        XCString utf8, escaped;
        wideToUtf8(utf8, suffix);
        escapeXmlUtf8(escaped, utf8);
        m_title += "<textStr>";
        m_title += escaped;
        m_title += "</textStr>";
    }
    addLegendText(m_title);
    m_legendKind = m_aggregation == kAggregationDifferential ? kLegendSum : kLegendStd;
}

int XCXmlGraphSubsetSTD::takeMarker() {
    int current = g_markerCounter.load();
    // A failed exchange reloads current, and the next value is worked out afresh on each pass. The
    // turns handed out run 0, 1, 2, 3, 4, 5, 6 and then 1 to 6 again, so 0 comes up only once in
    // the life of the process.
    while (!g_markerCounter.compare_exchange_weak(current, current > 5 ? 1 : current + 1)) {
    }
    return current;
}

int XCXmlGraphSubsetSTD::markerCounter() {
    return g_markerCounter.load();
}

void XCXmlGraphSubsetSTD::writePresentation(XCHttpResponse& out) {
    // Decided once from the aggregation; later writings of the same series reuse the result.
    if (m_styleKind == -1)
        m_styleKind = m_aggregation == kAggregationDifferential ? kStyleBar
                      : m_aggregation == kAggregationDiscrete   ? kStylePoint
                                                                : kStyleLine;
    out.writeText("<graphInfo><modified>T</modified>");
    static const char* const lineStyles[] = {"<style>SOLID</style>", "<style>DASH</style>",
                                             "<style>DOT</style>", "<style>DASHDOT</style>",
                                             "<style>DASHDOTDOT</style>"};
    static const char* const markers[] = {"<style>BOX5X5</style>",     "<style>CIRCLE5X5</style>",
                                          "<style>DIAMOND5X5</style>", "<style>CROSS5X5</style>",
                                          "<style>PLUS5X5</style>",    "<style>PLUS3X3</style>"};
    switch (m_styleKind) {
    case kStyleLine:
    case kStyleSquareLine:
        out.writeText(m_styleKind == kStyleLine ? "<type>LINE</type>" : "<type>SQUARE_LINE</type>");
        if (m_continuousLine == 1)
            out.writeText("<behaviour>CONTINUOUS</behaviour>");
        // For a line m_marker selects the dash pattern, not a point shape. The range test also
        // catches the undecided -1, which is drawn SOLID.
        out.writeText(m_marker >= 1 && m_marker <= 4 ? lineStyles[m_marker] : lineStyles[0]);
        break;
    case kStyleBar:
        out.writeText("<type>BAR</type><style>SOLID</style>");
        break;
    case kStylePoint:
        // The counter moves only here, so lines and bars use up no turn, and a series written
        // twice keeps its marker.
        if (m_marker == -1)
            m_marker = takeMarker();
        out.writeText("<type>POINT</type>");
        // Turn 6 lies past the end of the table and is drawn as BOX5X5, the same as turn 0.
        out.writeText(m_marker >= 0 && m_marker <= 5 ? markers[m_marker] : markers[0]);
        break;
    default:
        out.writeText("<type>LINE</type><style>SOLID</style>");
        break;
    }
    out.writeText("</graphInfo><title>");
    writeTextElement(out, m_title, true);
    out.writeText("</title>");
}

// Adds a device name only for variables whose name starts with one of these four prefixes; for
// others the element is left out altogether.
void XCXmlGraphSubsetSTD::writeDeviceName(XCHttpResponse& out) const {
    const XCWString& name = m_variableName;
    if (!stdStartsWith(name, L"R$CAL") && !stdStartsWith(name, L"R$EVE") && !stdStartsWith(name, L"R$PKC") &&
        !stdStartsWith(name, L"R$ZONE"))
        return;
    // Cutting at the dot first keeps an underscore in the variable's code from being taken for the
    // one in the device name.
    const int32_t dot = name.find(L".");
    XCWString device;
    device.assignLeft(name, dot < 0 ? name.length() : dot);
    // "R$CAL_Boiler" shows "Boiler"; an underscore in front counts for
    // nothing.
    const int32_t underscore = device.find(L"_", 1);
    // Only the first underscore counts: R$CAL_Hall_2 shows Hall_2. A device without one is shown
    // whole, prefix included.
    if (underscore > 0) {
        XCWString rest;
        rest.assignTail(device, underscore + 1);
        device = rest;
    }
    out.writeText("<deviceName><text><textStr>");
    writeGraphEscaped(out, device);
    out.writeText("</textStr></text></deviceName>");
}

void XCXmlGraphSubsetSTD::writePoints(XCHttpResponse& out, const XCLoggerInfo& info,
                                      LoggerDataRecordList& records) const {
    const int column = info.indexOfVariable(m_variableName);
    if (column < 0)
        return;
    char text[64];
    for (auto it = records.begin(); it != records.end(); ++it) {
        const LoggerDataRecord::Cell* cell = it->cell(column);
        // A record without a set cell leaves a gap in the series; no zero is plotted in its place.
        if (cell == nullptr || !cell->isSet)
            continue;
        const XCValue& value = cell->value;
        if (const XCValueComplex* payload = value.getComplex()) {
            const int kind = payload->getKind();
            if (kind == XCValueComplex::KindEVQ) {
                const auto* evq = static_cast<const XCValueComplexEVQ*>(payload);
                // Skipping has to happen before stdBeginPoint, which opens a value element that is
                // closed only at the end of the payload branch. A continue after it would leave
                // the element open.
                if (evq->eventType == kEvqEventNotShown)
                    continue;
                stdBeginPoint(out, it->date,
                              displayValue(evq->value, m_storedPower, m_displayPower, m_displayDecimals));
                // The length element appears only for an event with a duration; zero is expressed
                // by leaving it out.
                if (evq->duration != 0.0) {
                    std::snprintf(text, sizeof text, "<length>%f</length>", evq->duration);
                    out.writeText(text);
                }
            } else if (kind == XCValueComplex::KindXEVQ) {
                const auto* xevq = static_cast<const XCValueComplexXEVQ*>(payload);
                stdBeginPoint(out, it->date,
                              displayValue(xevq->value, m_storedPower, m_displayPower, m_displayDecimals));
                if (xevq->duration != 0.0) {
                    std::snprintf(text, sizeof text, "<length>%f</length>", xevq->duration);
                    out.writeText(text);
                }
            } else if (kind == XCValueComplex::KindPlain) {
                // A plain payload carries its number together with flags, and the flags are
                // written even when they are 0.
                stdBeginPoint(
                    out, it->date,
                    displayValue(payload->number, m_storedPower, m_displayPower, m_displayDecimals));
                std::snprintf(text, sizeof text, "<flags>%d</flags>", payload->flags);
                out.writeText(text);
            } else {
                // Nothing has been opened for this record yet, so a payload of another kind can be
                // passed over.
                continue;
            }
            out.writeText("</value>");
            continue;
        }
        // A text or an empty cell has no number to plot.
        if (value.getType() != XCValue::TypeDouble)
            continue;
        double v = value.getDouble();
        if ((m_aggregation & kAggregationPowerFactorBit) != 0) {
            // A power factor is kept signed by its quadrant: below zero it is
            // drawn above 1.
            if (v < 0.0)
                v += 2.0;
            // With two display decimals, -0.95 was raised to 1.05 and stays there, while -1 and 1
            // both land on 1, so the curve runs on through 1 when the sign changes. The value is
            // only rounded; the powers of ten are not applied.
            v = roundHalfUp(v, m_displayDecimals);
        } else {
            v = displayValue(v, m_storedPower, m_displayPower, m_displayDecimals);
        }
        stdBeginPoint(out, it->date, v);
        out.writeText("</value>");
    }
}

int XCXmlGraphSubsetSTD::writeXml(XCHttpResponse& out, const GraphParameters& parameters,
                                  const XCLoggerInfo& info, LoggerDataRecordList& records) {
    out.writeText("<subset>");
    writeId(out);
    if ((parameters.infoFlags & kGraphInfoGraphInfo) != 0) {
        writePresentation(out);
        writeDeviceName(out);
        writeLegend(out);
    }
    if ((parameters.infoFlags & kGraphInfoValues) != 0) {
        char text[96];
        out.writeText("<xDecimals>0</xDecimals>");
        std::snprintf(text, sizeof text, "<yDecimals>%d</yDecimals>", m_displayDecimals);
        out.writeText(text);
        // A store period of 0 gives no interval to write, so a fixed one takes its place and the
        // list's interval is not consulted.
        if (m_storePeriod == 0) {
            out.writeText("<period>0.005</period>");
        } else {
            // The list's interval of a list that never learnt its period
            // stays at its largest value: the store period holds then.
            int aggregation = records.interval().getTotalSeconds();
            // Both the largest int and a negative total count as an unknown interval; 0 then loses
            // the comparison below to the store period, which is not 0 in this branch.
            if (aggregation >= 2147483647 || aggregation < 0)
                aggregation = 0;
            // The longer of the two wins: a store period of 60 with records aggregated over 900
            // seconds gives 900, and an unknown interval gives 60.
            std::snprintf(text, sizeof text, "<period>%d</period>",
                          aggregation > m_storePeriod ? aggregation : m_storePeriod);
            out.writeText(text);
        }
        // May write nothing, when the list has no column for the variable; decimals and period are
        // already out by then and the subset is still closed.
        writePoints(out, info, records);
    }
    out.writeText("</subset>");
    return 1;
}
