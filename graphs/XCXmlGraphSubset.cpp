/*
 * Supplies what the different kinds of series have in common: registering the variable with the
 * logger info, writing the id and legend, and converting logged values for display. Derived
 * classes call these helpers from their own writeXml, and the legend shows whatever texts were
 * added before that.
 */
#include "graphs/XCXmlGraphSubset.h"

#include <cmath>
#include <cstdio>

#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/Rounding.h"
#include "graphs/GraphText.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/writeTextElement.h"

XCXmlGraphSubset::XCXmlGraphSubset(const XCWString& variableName)
    : m_variableName(variableName), m_legendKind(kLegendStd), m_textOnRight(1), m_borderY(3), m_borderX(12),
      m_space(6), m_representationWidth(20) {}

XCXmlGraphSubset::~XCXmlGraphSubset() = default;

int XCXmlGraphSubset::writeAnnotations(XCHttpResponse&, const GraphParameters&, const XCLoggerInfo&,
                                       LoggerDataRecordList&) {
    return 1;
}

// Registers the same name that a series can later use to find its column, as the DEVQ series does
// with indexOfVariable.
int XCXmlGraphSubset::setLoggerInfo(XCLoggerInfo& info) {
    info.addVariable(m_variableName);
    return 1;
}

void XCXmlGraphSubset::addLegendText(const XCString& text) {
    m_legendTexts.push_back(text);
}

int XCXmlGraphSubset::writeLegend(XCHttpResponse& out) {
    static const char* const kinds[] = {"<legend><type>STD</type>", "<legend><type>SUM</type>",
                                        "<legend><type>AVE</type>", "<legend><type>MAX</type>",
                                        "<legend><type>MIN</type>"};
    // The kind is used as an index, so the table must stay in the order of LegendKind, and the
    // range test keeps other values from reading outside it.
    out.writeText(m_legendKind >= kLegendSum && m_legendKind <= kLegendMin ? kinds[m_legendKind] : kinds[0]);
    if (!m_legendTexts.empty()) {
        out.writeText("<text>");
        for (const XCString& text : m_legendTexts)
            writeTextElement(out, text, false);
        out.writeText("</text>");
    }
    writeFont(out, m_legendFont);
    out.writeText(m_textOnRight == 1 ? "<textPosition>RIGHT</textPosition>"
                                     : "<textPosition>LEFT</textPosition>");
    char text[160];
    // The fixed text takes 105 characters and four ints at most 44, so the result fits the buffer;
    // enlarge it when adding elements.
    std::snprintf(text, sizeof text,
                  "<borderX>%d</borderX><borderY>%d</borderY><space>%d</space>"
                  "<representationWidth>%d</representationWidth></legend>",
                  m_borderX, m_borderY, m_space, m_representationWidth);
    out.writeText(text);
    return 1;
}

int XCXmlGraphSubset::writeFont(XCHttpResponse& out, const GraphFont& font) {
    static const char* const styles[] = {"NORMAL", "BOLD", "ITALIC", "ITALICBOLD"};
    // Styles 1 to 3 index the table directly; anything else is written as NORMAL.
    writeGraphFont(out, font, font.style >= 1 && font.style <= 3 ? styles[font.style] : styles[0]);
    return 1;
}

double XCXmlGraphSubset::displayValue(double value, int storedPower, int displayPower, int displayDecimals) {
    // Equal powers skip the multiplication. Otherwise 12345 stored in power 0 and shown in power 3
    // with one decimal becomes 12.345 and then 12.3.
    if (storedPower != displayPower)
        value *= std::pow(10.0, storedPower - displayPower);
    return roundHalfUp(value, displayDecimals);
}

void XCXmlGraphSubset::writeId(XCHttpResponse& out) const {
    out.writeText("<id>");
    // The name comes from the request and may hold markup characters, hence the escaping.
    writeGraphEscaped(out, m_variableName);
    out.writeText("</id>");
}
