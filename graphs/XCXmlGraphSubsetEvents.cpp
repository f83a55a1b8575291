/*
 * Holds the variable's properties that event series need and offers them a title, a colour per
 * column and value conversion. The constructor takes everything from the VariableInfo, so the
 * helpers need no further lookup.
 */
#include "graphs/XCXmlGraphSubsetEvents.h"

#include "http/wire/XCHttpResponse.h"
#include "http/wire/writeTextElement.h"
#include "model/tables/VariableInfo.h"

XCXmlGraphSubsetEvents::XCXmlGraphSubsetEvents(const XCWString& variableName, const VariableInfo& info)
    : XCXmlGraphSubset(variableName), m_infoName(info.name != nullptr ? info.name : L""),
      m_description(info.description != nullptr ? info.description : ""), m_aggregation(info.aggregation),
      m_unit(info.unit), m_storedPower(info.unitsFactor), m_decimals(info.decimals),
      m_displayPower(info.displayUnitsFactor), m_displayDecimals(info.displayDecimals),
      m_storePeriod(info.storePeriodSeconds), m_propertyFlags(info.flags.to_ullong()) {
    // The description serves twice, as legend text here and as the title in writeTitle; a null one
    // has become empty text.
    addLegendText(m_description);
}

int XCXmlGraphSubsetEvents::columnColour(int column) {
    static const int kIntensities[4] = {0xFF, 0xC4, 0x80, 0x4E};
    // Red, green and blue of each hue.
    static const int kHues[7][3] = {{0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                    {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    // Folds any column into 0 to 27, negative ones too: -1 gives 27 and 28 gives 0.
    const int entry = (column % 28 + 28) % 28;
    // The tables would give 0x4E004E for this entry; it has a fixed colour instead.
    if (entry == 26)
        return 0x4E0013;
    // Seven hues are used at one intensity before the next begins: column 9 has intensity 0xC4 and
    // hue 2, giving 0x00C4C4.
    const int i = kIntensities[entry / 7];
    const int* hue = kHues[entry % 7];
    return (hue[0] * i) << 16 | (hue[1] * i) << 8 | hue[2] * i;
}

void XCXmlGraphSubsetEvents::writeTitle(XCHttpResponse& out) const {
    out.writeText("<title>");
    writeTextElement(out, m_description, true);
    out.writeText("</title>");
}

double XCXmlGraphSubsetEvents::shown(double value) const {
    return displayValue(value, m_storedPower, m_displayPower, m_displayDecimals);
}
