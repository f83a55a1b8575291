/*
 * Builds four tab sheets for the filter, namely summary, harmonics, powers and settings, and hands
 * them to the base class to be written. The first three turn code prefixes or harmonic orders into
 * two-sided phase rows and put them in a frame with side and phase headers; the settings page
 * lists single values, each with a caption. Missing variables weigh differently: the summary
 * returns null without both of its message variables, whereas a setting without its variable keeps
 * its caption beside an empty place.
 */
#include "views/filters/XCViewXmlCreatorMAMON.h"

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The summary's measurement rows: prefix and caption.
struct MamonRow {
    // Given to sideCodes to obtain the variables of both sides; the powers page also uses it as
    // the limit code.
    const wchar_t* prefix;
    int captionId;
};
const MamonRow kMamonSummaryRows[] = {{L"V", 342}, {L"A", 160}, {L"PF", 133}, {L"DA", 347}, {L"HZ", 135}};
const MamonRow kMamonPowerRows[] = {{L"AP", 24535}, {L"RP", 933}, {L"VA", 241}};

// The filter's state and incidence messages, by value.
const FilterConditionText kMamonStateMessages[] = {
    {0, 35737}, {1, 36089}, {2, 35738}, {3, 35739}, {4, 36090},
    {5, 36091}, {6, 35740}, {7, 32053}, {8, 36092}, {9, 32175},
};

// Text ids run in step with the values only inside each block, so every block has its own offset:
// 14 gives 35720, 16 gives 35721, 21 gives 35724 and 30 gives 35731. Values without an entry, such
// as 19, 20, 28, 29 and 37 to 39, fall to the "-" that buildSummaryPage passes as the default.
std::vector<FilterConditionText> mamonIncidenceMessages() {
    std::vector<FilterConditionText> out;
    for (int v = 0; v <= 14; ++v)
        out.push_back({v, 35706 + v});
    out.push_back({15, 36093});
    for (int v = 16; v <= 18; ++v)
        out.push_back({v, 35721 + v - 16});
    for (int v = 21; v <= 27; ++v)
        out.push_back({v, 35703 + v});
    for (int v = 30; v <= 35; ++v)
        out.push_back({v, 35701 + v});
    out.push_back({36, 36094});
    out.push_back({40, 36095});
    return out;
}

} // namespace

XCViewXmlCreatorMAMON::XCViewXmlCreatorMAMON(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorFilter(deviceIn, metricsIn) {}

XCViewXmlCreatorMAMON::~XCViewXmlCreatorMAMON() = default;

void XCViewXmlCreatorMAMON::buildPages(XmlNode* root) {
    // Elements of a braced list are evaluated from left to right, so the pages are built in tab
    // order. The count passed to buildSheets must match the list.
    const SheetLayout sheets[] = {
        {buildSummaryPage(), nullptr, 825},
        {buildHarmonicsPage(), nullptr, 809},
        {buildPowersPage(), nullptr, 34518},
        {buildSettingsPage(), nullptr, 32324},
    };
    writeTabView(root, buildSheets(sheets, 4), nullptr);
}

XCDriverLayout* XCViewXmlCreatorMAMON::buildSummaryPage() {
    const XCWString stateId = variableId(XCWString(L"STMSG"));
    const XCWString incidenceId = variableId(XCWString(L"INCMSG"));
    // Both message variables are required, even though the measurement rows do not use them. The
    // test precedes the first allocation, so returning null leaves nothing behind.
    if (!variableExists(XCWString(L"STMSG")) || !variableExists(XCWString(L"INCMSG")))
        return nullptr;
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    // The vertical shares add up to 100: 14 at the top, five measurement rows with 12 each, then
    // 12 and 14 after the two message lines.
    content->addGap(14);
    for (const MamonRow& row : kMamonSummaryRows) {
        // Wrapping the prefix in a std::wstring compares the characters; comparing the bare
        // pointers would not.
        SideRow side = sideCodes(row.prefix, std::wstring(row.prefix) == L"HZ");
        SVariableData caption;
        caption.addCaptionId(row.captionId);
        const bool powerFactor = std::wstring(row.prefix) == L"PF";
        XCDriverLayout* line = buildSideRow(side, caption, SummaryRow, !powerFactor);
        // On this page limits are applied to the power factor alone, with the flag 0x20 where the
        // other pages pass 2.
        if (powerFactor)
            applyLimits(side.widgets, L"PF", 0x20);
        content->addOwnedLayout(line, kSizeSymbol1);
        content->addGap(12);
    }
    // Must stay a named local: the messages table keeps only a pointer to its data, which
    // newCondition receives further down. The ids are held by reference in the same way.
    const std::vector<FilterConditionText> incidences = mamonIncidenceMessages();
    const struct {
        int captionId;
        const XCWString& id;
        const FilterConditionText* texts;
        size_t count;
    } messages[] = {
        {35657, stateId, kMamonStateMessages, sizeof(kMamonStateMessages) / sizeof(kMamonStateMessages[0])},
        {35658, incidenceId, incidences.data(), incidences.size()},
    };
    for (int m = 0; m < 2; ++m) {
        XCDriverLayout* line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(kSizeSymbol0);
        // The caption's 18 matches the first column of the headers below. With 11 for the text and
        // 71 left empty, the line comes to 100.
        line->addControl(newLabel(textId(messages[m].captionId), CaptionFont), 18, true);
        line->addControl(newCondition(messages[m].id, messages[m].texts, messages[m].count, L"-",
                                      XCDriverControlFont::Center),
                         11, true);
        line->addGap(71);
        content->addOwnedLayout(line, kSizeSymbol1);
        content->addGap(m == 0 ? 12 : 14);
    }
    XCDriverLayout* sides = new XCDriverLayoutHorizontal(metrics);
    sides->addGap(kSizeSymbol0);
    // The two header rows must agree: 18, then 33 for a side, 4 between, 33 and a closing 12.
    // Below, each 33 is split into three phase headings of 11.
    sides->addGap(18);
    sides->addControl(newLabel(textId(35652), HeaderFont), 33, true);
    sides->addGap(4);
    sides->addControl(newLabel(textId(35651), HeaderFont), 33, true);
    sides->addGap(12);
    sides->addGap(kSizeSymbol0);
    XCDriverLayout* phases = new XCDriverLayoutHorizontal(metrics);
    phases->addGap(18);
    for (int side = 0; side < 2; ++side) {
        for (int id : {153, 154, 155})
            phases->addControl(newLabel(textId(id), HeaderFont), 11, true);
        phases->addGap(side == 0 ? 4 : 12);
    }
    return framePage(sides, phases, content);
}

XCDriverLayout* XCViewXmlCreatorMAMON::buildHarmonicsPage() {
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    content->addGap(8);
    // Thirteen odd orders, with order 1 included, and no gap of 7 before the first: 8 + 12 * 7 + 8
    // = 100.
    for (int order = 1; order <= 25; order += 2) {
        SideRow side = harmonicCodes(order);
        SVariableData caption;
        // Order 1 has a caption of its own without a number; the others share text 564, completed
        // by the order.
        if (order == 1)
            caption.addCaptionId(816);
        else
            caption.addCaptionId(564, order);
        XCDriverLayout* line = buildSideRow(side, caption, WideRow, true);
        const std::wstring n = std::to_wstring(order);
        // The limits are separate for each side: order 7 uses ARM7AN for the N widgets and ARM7AL
        // for the L widgets.
        applyLimits(side.nWidgets, (L"ARM" + n + L"AN").c_str(), 2);
        applyLimits(side.lWidgets, (L"ARM" + n + L"AL").c_str(), 2);
        if (order > 1)
            content->addGap(7);
        content->addOwnedLayout(line, kSizeSymbol1);
    }
    content->addGap(8);
    return framePage(wideSideHeader(), widePhaseHeader(), content);
}

XCDriverLayout* XCViewXmlCreatorMAMON::buildPowersPage() {
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    // Four equal gaps of 25 surround the three rows, one before each and one after the last.
    content->addGap(25);
    for (const MamonRow& row : kMamonPowerRows) {
        SideRow side = sideCodes(row.prefix, false);
        SVariableData caption;
        caption.addCaptionId(row.captionId);
        content->addOwnedLayout(buildSideRow(side, caption, WideRow, true), kSizeSymbol1);
        // The row already belongs to content here, but the limits go to the widgets held in side,
        // so applying them afterwards still reaches the row.
        applyLimits(side.widgets, row.prefix, 2);
        content->addGap(25);
    }
    return framePage(wideSideHeader(), widePhaseHeader(), content);
}

XCDriverLayout* XCViewXmlCreatorMAMON::buildSettingsPage() {
    const struct {
        int captionId;
        const wchar_t* code;
        const wchar_t* unit;
    } rows[] = {
        {35661, L"STATE", nullptr},      {35662, L"MODE", nullptr},       {35663, L"FILTERS", nullptr},
        {35664, L"TRANSRATIO", L" / 5"}, {35665, L"MINCURRENT", L" (A)"}, {32314, L"SERIAL", nullptr},
        {35703, L"GAMMA", nullptr},      {35704, L"ALGORITHM", nullptr},  {35362, L"VERSION", nullptr},
        {35705, L"NUMMAMON", nullptr},
    };
    const FilterConditionText stateTexts[] = {{0, 32180}, {1, 32179}};
    const FilterConditionText algorithmTexts[] = {{1, 35748}, {2, 35749}};
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    // The ten rows fill the height as 10 + 9 * 9 + 9 = 100: nine gaps between rows and one at the
    // end. Adding a setting means choosing these gaps again.
    content->addGap(10);
    bool first = true;
    for (const auto& row : rows) {
        const XCWString code(row.code);
        const XCWString id = variableId(code);
        XCDriverControl* value = nullptr;
        if (variableExists(code)) {
            // STATE and ALGORITHM become conditions that map values to texts, with "-" and text
            // 32180 as their defaults. Codes not named in this chain get a plain value widget.
            if (code.equals(L"STATE")) {
                value = newCondition(id, stateTexts, 2, L"-", XCDriverControlFont::Right);
            } else if (code.equals(L"ALGORITHM")) {
                value = newCondition(id, algorithmTexts, 2, textId(32180).data(), XCDriverControlFont::Right);
            } else if (code.equals(L"MODE")) {
                // The bits label is given a number, not a variable id, so it is made from the
                // value held when the page is built. FILTERS differs from MODE only in the flag.
                value = newBitsLabel(currentUnsigned(id), false);
            } else if (code.equals(L"FILTERS")) {
                value = newBitsLabel(currentUnsigned(id), true);
            } else {
                value = newValueWidget(id, 0, nullptr);
            }
        }
        XCDriverLayout* line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(5);
        line->addControl(newLabel(textId(row.captionId), CaptionFont), 40, true);
        line->addGap(kSizeSymbol1);
        // A variable the device lacks leaves its place empty.
        if (value)
            line->addControl(value, 50, true);
        else
            line->addGap(50);
        // The unit slot keeps its 5 even when empty, so values line up from row to row: 5 + 40 +
        // 50 + 5 = 100.
        if (row.unit)
            line->addControl(newLabel(XCWString(row.unit), BoldCaptionFont), 5, true);
        else
            line->addGap(5);
        if (!first)
            content->addGap(9);
        first = false;
        content->addOwnedLayout(line, kSizeSymbol1);
    }
    content->addGap(9);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = content;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(box, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}
