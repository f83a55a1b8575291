/*
 * Builds the XML page of a discriminator device: a table of day types and, depending on the
 * device's mode, a table of hour types or conditions. createXml writes the frame, stops at the
 * status if the device is not read yet, and otherwise writes the state images and then the page.
 * The two table methods collect names and colours from the device, and buildTable turns them into
 * rows by looking up one variable per cell. buildPage shares the height between the tables that
 * exist or shows a notice when there is none.
 */
#include "views/io/XCViewXmlCreatorDiscriminator.h"

#include <cwchar>
#include <vector>

#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The order matters to buildTable: a table of 3 columns uses the first three, index 1 is shown as
// a state, and indexes from 2 on as times.
const wchar_t* const kColumns[] = {L"NAME", L"STATE", L"TACT", L"TDEACT", L"TREACT"};

XCDriverLayout* paddedTable(XCDriverControl* table, const XCDriverLayoutMetrics* metrics) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(table, 100, true);
    row->addGap(kSizeSymbol0);
    return row;
}

} // namespace

// The cast gives null for a device of another type. Both table methods then return null and the
// page shows the notice.
XCViewXmlCreatorDiscriminator::XCViewXmlCreatorDiscriminator(XCDriver* deviceIn,
                                                             const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVirtualDevice(deviceIn, metricsIn),
      m_discriminator(dynamic_cast<XCDriverVirtualDiscriminator*>(deviceIn)) {}

XCViewXmlCreatorDiscriminator::~XCViewXmlCreatorDiscriminator() = default;

// Reading stops at the first character that is not a hex digit, and text without a leading number
// gives 0. "FF00" gives 65280.
int XCViewXmlCreatorDiscriminator::parseHex(const XCWString& text) {
    return static_cast<int>(std::wcstol(text.data(), nullptr, 16));
}

// The requested type is ignored: the frame is always the "TEXT" one.
int XCViewXmlCreatorDiscriminator::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeVirtualFrame(document, L"TEXT");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    writeStateImages(root);
    return buildPage(root);
}

int XCViewXmlCreatorDiscriminator::writeStateImages(XmlNode* root) {
    // The base class has to be named, since the method of the same name declared in this class
    // hides its two-argument version.
    XCViewXmlCreatorVirtualDevice::writeStateImages(root, L"DISCRIMINATORVARIABLES");
    return 1;
}

// Both tables are built before the page because the height of each depends on whether the other
// exists: 50 each, or 100 for a single one.
int XCViewXmlCreatorDiscriminator::buildPage(XmlNode* root) {
    XCDriverControl* days = buildDayTable();
    XCDriverControl* hours = buildHourTable();
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    if (days && hours) {
        page.addOwnedLayout(paddedTable(days, metrics), 50);
        page.addGap(kSizeSymbol0);
        page.addOwnedLayout(paddedTable(hours, metrics), 50);
    } else if (days || hours) {
        page.addOwnedLayout(paddedTable(days ? days : hours, metrics), 100);
    } else {
        page.addControl(newNoVariablesNotice(34502), 100, true);
    }
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}

XCDriverControl* XCViewXmlCreatorDiscriminator::buildDayTable() {
    if (!m_discriminator)
        return nullptr;
    std::vector<XCWString> ids, colours;
    // The two lists stay parallel: buildTable reads colours[i] for ids[i].
    for (int i = 0; i < m_discriminator->getDayTypeCount(); ++i) {
        ids.push_back(m_discriminator->getDayTypeName(i));
        colours.push_back(m_discriminator->getDayTypeColor(ids.back()));
    }
    const int columns = m_discriminator->getMode() == XCDriverVirtualDiscriminator::MODE_CONDITIONS ? 3 : 5;
    return buildTable(ids, colours, L"DAY.", columns, 10156);
}

// Returns null in modes other than calendar and conditions, which leaves the whole height to the
// day table.
XCDriverControl* XCViewXmlCreatorDiscriminator::buildHourTable() {
    if (!m_discriminator)
        return nullptr;
    const int mode = m_discriminator->getMode();
    int count = 0;
    if (mode == XCDriverVirtualDiscriminator::MODE_CALENDAR)
        count = m_discriminator->getHourTypeCount();
    else if (mode == XCDriverVirtualDiscriminator::MODE_CONDITIONS)
        count = m_discriminator->getConditionCount();
    else
        return nullptr;
    std::vector<XCWString> ids, colours;
    for (int i = 0; i < count; ++i) {
        ids.push_back(m_discriminator->getItemName(i));
        // A condition takes the colour of an hour type of the same name.
        colours.push_back(m_discriminator->getHourTypeColor(ids.back()));
    }
    if (mode == XCDriverVirtualDiscriminator::MODE_CALENDAR)
        return buildTable(ids, colours, L"HOUR.", 5, 10158);
    return buildTable(ids, colours, L"COND.", 3, 10158);
}

XCDriverControl* XCViewXmlCreatorDiscriminator::buildTable(const std::vector<XCWString>& ids,
                                                           const std::vector<XCWString>& colours,
                                                           const wchar_t* prefix, int columns,
                                                           int captionId) {
    if (ids.empty())
        return nullptr;
    // The division rounds down and the swatch column takes the rest, so the row always makes 100:
    // 5 columns give 19 each and 5 for the swatch, 3 columns give 32 each and 4.
    const int width = 97 / columns;
    const int swatchWidth = 100 - columns * width;
    std::vector<XCDriverLayout*> rows;
    XCDriverLayout* header = nullptr;
    for (size_t i = 0; i < ids.size(); ++i) {
        const bool first = i == 0;
        // The header is built along with the first row, with the same gaps and widths, so that the
        // captions stand over their columns.
        if (first) {
            header = new XCDriverLayoutHorizontal(metrics);
            header->addGap(kSizeSymbol0);
            XCDriverControlLabel* corner = new XCDriverControlLabel();
            corner->addText(textId(411).data());
            setCentredFont(*corner);
            header->addControl(corner, swatchWidth, true);
        }
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        XCDriverControlLabel* swatch = new XCDriverControlLabel();
        swatch->addText(L" ");
        swatch->setBackground(parseHex(colours[i]), 0);
        swatch->hasBorder = true;
        swatch->borderWidth = 3;
        swatch->borderColor = 0;
        row->addControl(swatch, swatchWidth, true);
        for (int j = 0; j < columns; ++j) {
            // The name is prefix, item, dot and column, so an item "A" in the day table gives
            // "DAY.A.STATE" for j = 1.
            XCWString name(prefix);
            name += ids[i];
            name += L".";
            name += kColumns[j];
            VariableInfo info;
            const bool shown = readScadaVariable(name.data(), info);
            row->addGap(kSizeSymbol0);
            if (first)
                header->addGap(kSizeSymbol0);
            if (!shown) {
                // A gap of the cell's width keeps the following cells in their columns. In the
                // first row the header gets the same gap, so its captions depend on the variables
                // of the first item alone.
                row->addGap(width);
                if (first)
                    header->addGap(width);
                continue;
            }
            const XCWString ref = reference(name.data());
            if (j == 1)
                row->addControl(newStateCondition(ref, 32179, 32180), width, true);
            else
                row->addControl(newCentredValue(ref, info, j >= 2 ? L"HH:MM:SS" : nullptr), width, true);
            if (first) {
                XCDriverControl* caption = newHtmlCaption(info, nullptr);
                // Time columns add their format as a second line. The closing html tag must come
                // after it, which is why it is appended last.
                if (j >= 2)
                    caption->addText(L" <br>(hh:mm:ss)</p>");
                caption->addText(L"</html>");
                header->addControl(caption, width, true);
            }
        }
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
        if (first)
            header->addGap(kSizeSymbol0);
    }
    return buildLayoutsBoxWithLeader(textId(captionId).data(), rows, header, kSizeSymbol2, true);
}
