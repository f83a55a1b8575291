/*
 * Writes the "<axis>" element of the graph document straight into the answer: the x scale, the y
 * scale with its unit title, any markers, then the series. writeFrame fixes that order and calls
 * virtual methods for the parts that differ between graph types, so a derived axis supplies
 * content and not structure. The static helpers turn fonts, colours and scale codes into elements
 * and keep no state. The first series in m_subsets decides the unit shown for the whole axis.
 */
#include "graphs/XCXmlGraphAxis.h"

#include <cstdio>

#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlEscape.h"
#include "graphs/GraphParameters.h"
#include "graphs/XCXmlGraphSubset.h"
#include "http/wire/XCHttpResponse.h"
#include "model/variables/XCVSUnits.h"

namespace {

// An unknown scale kind gives an empty name, so "<type></type>" is still written and the element
// keeps its shape.
const char* axisScaleName(int type) {
    switch (type) {
    case XCXmlGraphAxis::kDate:
        return "DATE";
    case XCXmlGraphAxis::kDouble:
        return "DOUBLE";
    case XCXmlGraphAxis::kPfDouble:
        return "PFDOUBLE";
    default:
        return "";
    }
}

// One table serves both fonts and backgrounds: writeFont passes a font style and writeGraphInfo a
// background type. A new code must therefore not clash with either use.
const char* axisStyleName(int style) {
    switch (style) {
    case 0:
        return "NORMAL";
    case 1:
        return "BOLD";
    case 2:
        return "ITALIC";
    case 3:
        return "ITALICBOLD";
    case 4:
        return "SOLID";
    case 8:
        return "GRADIENT";
    default:
        return "";
    }
}

void axisWriteType(XCHttpResponse& out, int type) {
    out.writeText("<type>");
    out.writeText(axisScaleName(type));
    out.writeText("</type>");
}

} // namespace

// The title is bold (style 1) on both scales. A vertical scale also turns its title by 90 degrees,
// moves to the left and gets its own gaps.
GraphAxisInfo::GraphAxisInfo(bool vertical) {
    titleFont.style = 1;
    if (vertical) {
        titleOrientation = 90;
        position = kLeft;
        gapX = 2;
        gapY = 4;
    }
}

// Both scales start as dates; a derived class whose scale holds numbers has to change xType or
// yType before writeFrame runs.
XCXmlGraphAxis::XCXmlGraphAxis() : xType(kDate), yType(kDate), xInfo(false), yInfo(true) {}

XCXmlGraphAxis::~XCXmlGraphAxis() = default;

void XCXmlGraphAxis::writeFont(XCHttpResponse& out, const GraphFont& font) {
    writeGraphFont(out, font, axisStyleName(font.style));
}

// The elements come in a fixed order, and the details of a part (font, colour, length) are written
// only when that part is drawn.
void XCXmlGraphAxis::writeGraphInfo(XCHttpResponse& out, const GraphAxisInfo& info) {
    // Each formatted piece must fit in 96 characters, since snprintf cuts off the rest and would
    // leave a broken tag. The longest, the ticks, takes 69 with the widest int.
    char text[96];
    out.writeText(info.drawTexts ? "<graphInfo><texts><draw>T</draw>" : "<graphInfo><texts><draw>F</draw>");
    if (info.drawTexts)
        writeFont(out, info.textFont);
    std::snprintf(text, sizeof text, "</texts><title><orientation>%d</orientation>", info.titleOrientation);
    out.writeText(text);
    writeFont(out, info.titleFont);
    out.writeText("</title>");
    static const char* const positions[] = {"<position>LEFT</position>", "<position>RIGHT</position>",
                                            "<position>TOP</position>", "<position>BOTTOM</position>"};
    // The position indexes the table directly, so the table must keep the order of the position
    // codes; a value outside 0 to 3 writes no element.
    if (info.position >= 0 && info.position <= 3)
        out.writeText(positions[info.position]);
    out.writeText(info.drawBaseLine ? "<drawBaseLine>T</drawBaseLine>" : "<drawBaseLine>F</drawBaseLine>");
    if (info.drawBaseLine) {
        // The mask drops the top byte so that %06X gives exactly six digits: 0xFF336699 is written
        // as 336699.
        std::snprintf(text, sizeof text, "<baseLineColor>%06X</baseLineColor>",
                      static_cast<unsigned>(info.baseLineColor) & 0xFFFFFFu);
        out.writeText(text);
    }
    out.writeText(info.drawTicks ? "<drawTicks>T</drawTicks>" : "<drawTicks>F</drawTicks>");
    if (info.drawTicks) {
        std::snprintf(text, sizeof text, "<ticksColor>%06X</ticksColor><ticksLength>%d</ticksLength>",
                      static_cast<unsigned>(info.ticksColor) & 0xFFFFFFu, info.ticksLength);
        out.writeText(text);
    }
    std::snprintf(text, sizeof text, "<gapX>%d</gapX><gapY>%d</gapY>", info.gapX, info.gapY);
    out.writeText(text);
    if (info.backgroundType != GraphAxisInfo::kNoBackground) {
        out.writeText("<background><type>");
        out.writeText(axisStyleName(info.backgroundType));
        std::snprintf(text, sizeof text, "</type><color>%06X</color>",
                      static_cast<unsigned>(info.backgroundColor) & 0xFFFFFFu);
        out.writeText(text);
        // Only a gradient has a second colour and a direction; a direction outside 0 to 3 is left
        // out.
        if (info.backgroundType == GraphAxisInfo::kGradient) {
            static const char* const directions[] = {
                "<direction>LEFT_TO_RIGHT</direction>", "<direction>TOP_TO_BOTTOM</direction>",
                "<direction>RIGHT_TO_LEFT</direction>", "<direction>BOTTOM_TO_TOP</direction>"};
            std::snprintf(text, sizeof text, "<targetColor>%06X</targetColor>",
                          static_cast<unsigned>(info.targetColor) & 0xFFFFFFu);
            out.writeText(text);
            if (info.direction >= 0 && info.direction <= 3)
                out.writeText(directions[info.direction]);
        }
        out.writeText("</background>");
    }
    out.writeText("</graphInfo>");
}

void XCXmlGraphAxis::writeTitleId(XCHttpResponse& out, int id) {
    XCString text;
    makeStringId(id, text);
    out.writeText("<title><text><textId>");
    out.writeString(text);
    out.writeText("</textId></text></title>");
}

// Does nothing by default; a graph type with annotations overrides it.
void XCXmlGraphAxis::writeMarkers(XCHttpResponse&, const GraphParameters&, const XCLoggerInfo&,
                                  LoggerDataRecordList&) {}

// The graph information is written for both scales or for neither, depending on one request flag.
// The steps write directly to the answer, so their order is the order of the document.
int XCXmlGraphAxis::writeFrame(XCHttpResponse& out, const GraphParameters& parameters,
                               const XCLoggerInfo& info, LoggerDataRecordList& records) {
    const bool graphInfo = (parameters.infoFlags & kGraphInfoGraphInfo) != 0;
    out.writeText("<axis><xInfo>");
    axisWriteType(out, xType);
    writeXContent(out, parameters, info, records);
    if (graphInfo)
        writeGraphInfo(out, xInfo);
    out.writeText("</xInfo><yInfo>");
    axisWriteType(out, yType);
    out.writeText("<title><text><textStr>");
    // An axis without series has no unit to show and gets "?" as its title.
    if (m_subsets.empty()) {
        out.writeText("?");
    } else {
        const XCXmlGraphSubset& first = *m_subsets.front();
        XCWString unit;
        // The derived class chooses the power of ten, so the prefix in the title can match the way
        // it scales its values.
        formatUnitText(unit, first.getUnit(), unitTitlePower(first));
        XCString utf8, escaped;
        // The unit is converted to UTF-8 first because the escaping works on UTF-8 text.
        wideToUtf8(utf8, unit);
        escapeXmlUtf8(escaped, utf8);
        out.writeString(escaped);
    }
    out.writeText("</textStr></text></title>");
    writeYContent(out, parameters);
    if (graphInfo)
        writeGraphInfo(out, yInfo);
    out.writeText("</yInfo>");
    writeMarkers(out, parameters, info, records);
    for (XCXmlGraphSubset* subset : m_subsets)
        subset->writeXml(out, parameters, info, records);
    out.writeText("</axis>");
    return 1;
}
