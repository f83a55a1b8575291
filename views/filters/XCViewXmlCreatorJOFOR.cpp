/*
 * Builds the filter's three tab sheets as layout trees and hands them to the base class to be
 * written. buildPages is the entry point; each page method assembles boxes or rows, and the small
 * row builders turn variable codes into captions and value widgets. Missing variables are handled
 * at two levels: a phase row leaves a gap where a value is absent, while a box that depends on
 * single values returns null and its page reserves the same share as an empty gap. Shares in each
 * row or column are chosen to add up to 100 beside the kSizeSymbol gaps.
 */
#include "views/filters/XCViewXmlCreatorJOFOR.h"

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The filter's state, by value; any other value shows 32889.
const FilterConditionText kJoforStates[] = {
    {0, 35737},   {50, 35737},  {100, 35738}, {200, 35738}, {300, 35738}, {400, 36755}, {500, 36755},
    {600, 36755}, {700, 32053}, {10, 36092},  {20, 36092},  {30, 36092},  {60, 32175},
};

// Pairs a variable code, or the stem of one, with a caption text. buildPhaseTableBox extends the
// code with phase and side, while buildMessagesBox uses it unchanged.
struct JoforRow {
    const wchar_t* code;
    int captionId;
};

} // namespace

XCViewXmlCreatorJOFOR::XCViewXmlCreatorJOFOR(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorFilter(deviceIn, metricsIn) {}

XCViewXmlCreatorJOFOR::~XCViewXmlCreatorJOFOR() = default;

// The tabs follow the order of the sheets table, not the order in which the pages are built:
// measurements are built last but shown second. The count given to buildSheets must match the
// table.
void XCViewXmlCreatorJOFOR::buildPages(XmlNode* root) {
    XCDriverLayout* summary = buildSummaryPage();
    XCDriverLayout* harmonics = buildHarmonicsPage();
    XCDriverLayout* measurements = buildMeasurementsPage();
    const SheetLayout sheets[] = {
        {summary, nullptr, 825},
        {measurements, nullptr, 138},
        {harmonics, nullptr, 809},
    };
    writeTabView(root, buildSheets(sheets, 3), nullptr);
}

XCDriverLayout* XCViewXmlCreatorJOFOR::buildPhaseHeaderRow() const {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    // The empty first quarter stands above the caption column of buildPhaseRow, so that the three
    // headings line up with the values.
    row->addGap(25);
    for (int id : {153, 154, 155})
        row->addControl(newLabel(textId(id), HeaderFont), 25, true);
    row->addGap(kSizeSymbol0);
    return row;
}

// Unlike buildSingleRow, this always returns a row, even when none of the three variables exists.
XCDriverLayout* XCViewXmlCreatorJOFOR::buildPhaseRow(const XCWString& caption, const XCWString (&ids)[3]) {
    XCWString unit;
    std::vector<XCDriverControl*> values;
    for (int p = 0; p < 3; ++p) {
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(ids[p], 0, &valueUnit);
        if (value) {
            setCentredValueFont(*value);
            // The caption's unit comes from the first phase alone. If that variable is missing,
            // the caption stays without a unit even though the other phases may have one.
            if (p == 0)
                unit = valueUnit;
        }
        // Nulls are stored too, so that a value keeps its phase position. With the second phase
        // missing, the third still lands in the last column and a gap of 25 fills the middle.
        values.push_back(value);
    }
    SVariableData group;
    group.addCaptionText(caption.data());
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, unit), 25, true);
    for (XCDriverControl* value : values) {
        if (value)
            row->addControl(value, 25, true);
        else
            row->addGap(25);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorJOFOR::buildSingleRow(const XCWString& caption, const XCWString& code,
                                                      bool withUnit) {
    XCWString unit;
    // The value is made before any layout is allocated, so the early return has nothing to
    // release. Callers must test for null before they place the row.
    XCDriverControl* value = newValueWidget(variableId(code), 0, &unit);
    if (!value)
        return nullptr;
    SVariableData group;
    group.addCaptionText(caption.data());
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    // The unit was read together with the value; withUnit decides whether the caption shows it.
    // The message rows leave it out and the supply rows keep it.
    row->addControl(newCaptionLabel(group, withUnit ? unit : XCWString()), 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 50, true);
    row->addGap(kSizeSymbol0);
    return row;
}

// Missing phase variables show up as gaps inside the rows; the box itself is always built.
XCDriverControl* XCViewXmlCreatorJOFOR::buildPhaseTableBox(int captionId, bool nSide) {
    const JoforRow rows[] = {{L"AP", 24501}, {L"RP", 38319}, {L"DA", 924}};
    XCDriverLayout* body = new XCDriverLayoutVertical(metrics);
    body->addGap(kSizeSymbol0);
    body->addControl(hiddenBox(buildPhaseHeaderRow()), kSizeSymbol1, true);
    // Together with the 33 after each of the three rows this makes 1 + 3 * 33 = 100, so another
    // row needs new shares.
    body->addGap(1);
    for (const JoforRow& row : rows) {
        XCWString ids[3];
        for (int p = 0; p < 3; ++p) {
            // The code is the stem, I, the phase from 1 to 3, and the side. For AP, phase 2 and
            // nSide true this gives API2N; with nSide false it is API2L.
            const std::wstring code =
                std::wstring(row.code) + L"I" + std::to_wstring(p + 1) + (nSide ? L"N" : L"L");
            ids[p] = variableId(XCWString(code.c_str()));
        }
        body->addOwnedLayout(buildPhaseRow(textId(row.captionId), ids), kSizeSymbol1);
        body->addGap(33);
    }
    body->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(captionId).data());
    setCaptionFont(*box);
    box->layout = body;
    return box;
}

XCDriverControl* XCViewXmlCreatorJOFOR::buildStateBox(int captionId) {
    // Only STATE decides whether the box exists, and it is checked before anything is allocated.
    // Missing USEI variables just leave gaps in the phase row.
    if (!variableExists(XCWString(L"STATE")))
        return nullptr;
    XCDriverLayout* state = new XCDriverLayoutHorizontal(metrics);
    state->addGap(kSizeSymbol0);
    state->addControl(newLabel(textId(35661), CaptionFont), 50, true);
    state->addGap(kSizeSymbol0);
    // The count is taken from the table itself, so new states can be added there without a change
    // here.
    state->addControl(newCondition(variableId(XCWString(L"STATE")), kJoforStates,
                                   sizeof(kJoforStates) / sizeof(kJoforStates[0]), textId(32889).data(),
                                   XCDriverControlFont::Center),
                      50, true);
    state->addGap(kSizeSymbol0);
    XCWString ids[3];
    for (int p = 0; p < 3; ++p)
        ids[p] = variableId(XCWString((L"USEI" + std::to_wstring(p + 1) + L"N").c_str()));
    XCDriverLayout* body = new XCDriverLayoutVertical(metrics);
    body->addGap(25);
    body->addOwnedLayout(state, kSizeSymbol1);
    body->addGap(25);
    body->addOwnedLayout(buildPhaseHeaderRow(), kSizeSymbol1);
    // One row after the header: a gap, the row, a gap of 25, the rest.
    const int n = 1;
    body->addGap(kSizeSymbol1);
    body->addOwnedLayout(buildPhaseRow(textId(34208), ids), kSizeSymbol1);
    // With n = 1 this gap is 25 and the next is 50 - 25 = 25. Added to the two gaps of 25 above,
    // the column comes to 100.
    body->addGap(25 / n);
    body->addGap(50 - n * (25 / n));
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(captionId).data());
    setCaptionFont(*box);
    box->layout = body;
    return box;
}

XCDriverControl* XCViewXmlCreatorJOFOR::buildMessagesBox() {
    const JoforRow rows[] = {
        {L"ALARMHIMSG", 37354}, {L"ALARMLOMSG", 37355}, {L"CONFIGMSG", 37356}, {L"MARGINWORKMSG", 37357}};
    std::vector<XCDriverLayout*> lines;
    for (const JoforRow& row : rows) {
        XCDriverLayout* line = buildSingleRow(textId(row.captionId), XCWString(row.code), false);
        // One missing message gives up the whole box. The lines built so far do not belong to a
        // column yet, so they have to be deleted here; after the loop the columns take them over.
        if (!line) {
            for (XCDriverLayout* built : lines)
                delete built;
            return nullptr;
        }
        lines.push_back(line);
    }
    const int n = static_cast<int>(lines.size());
    // The left column takes the larger half. Four lines give left = 2 and a share of 50 each;
    // three would also give 2, with the third line alone on the right.
    const int left = n - n / 2;
    XCDriverLayout* columns[2] = {new XCDriverLayoutVertical(metrics), new XCDriverLayoutVertical(metrics)};
    for (int r = 0; r < n; ++r) {
        XCDriverLayout* column = columns[r < left ? 0 : 1];
        column->addGap(kSizeSymbol1);
        column->addOwnedLayout(lines[static_cast<size_t>(r)], 100 / left);
    }
    // True only for an odd number of lines: the gap then stands in for the absent line and keeps
    // the right column's lines level with the left's. The four rows above do not need it.
    if (left != n / 2)
        columns[1]->addGap(100 / left);
    XCDriverLayout* body = new XCDriverLayoutHorizontal(metrics);
    body->addGap(kSizeSymbol0);
    body->addOwnedLayout(columns[0], 40);
    body->addGap(20);
    body->addOwnedLayout(columns[1], 40);
    body->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(35699).data());
    setCaptionFont(*box);
    box->layout = body;
    return box;
}

XCDriverControl* XCViewXmlCreatorJOFOR::buildSupplyBox() {
    // The single values first: the box needs all of them.
    const struct {
        const wchar_t* code;
        int captionId;
        int languageId;
        const wchar_t* number;
    } singles[] = {
        {L"HZIN", 135, 0, nullptr},   {L"AII0", 0, 35660, L" 1"},   {L"AII1", 0, 35660, nullptr},
        {L"AII2", 0, 35660, nullptr}, {L"AII6", 0, 35659, nullptr}, {L"AII7", 0, 35659, nullptr},
    };
    std::vector<XCDriverLayout*> right;
    // Any absent code abandons the box. The rows already in right are still owned by this method
    // at that point and are deleted before returning.
    for (const auto& single : singles) {
        XCWString caption;
        // A captionId of 0 selects the language table instead. HZIN takes text 135, while AII0
        // takes string 35660 with " 1" appended.
        if (single.captionId) {
            caption = textId(single.captionId);
        } else {
            caption = getLanguageString(single.languageId);
            if (single.number)
                caption += single.number;
        }
        XCDriverLayout* row = buildSingleRow(caption, XCWString(single.code), true);
        if (!row) {
            for (XCDriverLayout* built : right)
                delete built;
            return nullptr;
        }
        right.push_back(row);
    }
    const struct {
        const wchar_t* codes[3];
        int captionId;
    } phases[] = {
        {{L"VI1N", L"VI2N", L"VI3N"}, 157},         {{L"VI12N", L"VI23N", L"VI31N"}, 343},
        {{L"DVI1N", L"DVI2N", L"DVI3N"}, 923},      {{L"AFI1N", L"AFI2N", L"AFI3N"}, 37344},
        {{L"USEI1N", L"USEI2N", L"USEI3N"}, 34208},
    };
    XCDriverLayout* leftColumn = new XCDriverLayoutVertical(metrics);
    leftColumn->addOwnedLayout(buildPhaseHeaderRow(), kSizeSymbol1);
    leftColumn->addGap(kSizeSymbol0);
    // Must equal the number of entries in phases, because it sets both the row share and the
    // remainder. Five rows of 20 fill the column, and the closing gap is 0.
    const int leftCount = 5;
    for (const auto& row : phases) {
        XCWString ids[3];
        for (int p = 0; p < 3; ++p)
            ids[p] = variableId(XCWString(row.codes[p]));
        leftColumn->addGap(kSizeSymbol1);
        leftColumn->addOwnedLayout(buildPhaseRow(textId(row.captionId), ids), 100 / leftCount);
    }
    leftColumn->addGap(100 - leftCount * (100 / leftCount));
    // Six rows get 100 / 6 = 16 each, 96 in total, so the closing gap is 4.
    const int rightCount = static_cast<int>(right.size());
    XCDriverLayout* rightColumn = new XCDriverLayoutVertical(metrics);
    for (XCDriverLayout* row : right) {
        rightColumn->addGap(kSizeSymbol1);
        rightColumn->addOwnedLayout(row, 100 / rightCount);
    }
    rightColumn->addGap(100 - rightCount * (100 / rightCount));
    XCDriverLayout* body = new XCDriverLayoutHorizontal(metrics);
    body->addGap(kSizeSymbol0);
    // The columns and the space between them make 50 + 20 + 30 = 100.
    body->addOwnedLayout(leftColumn, 50);
    body->addGap(20);
    body->addOwnedLayout(rightColumn, 30);
    body->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(138).data());
    setCaptionFont(*box);
    box->layout = body;
    return box;
}

XCDriverLayout* XCViewXmlCreatorJOFOR::buildSummaryPage() {
    // Keeping the share for a null box prevents its neighbours from spreading: without STATE, the
    // two tables still take 34 each around an empty 32.
    auto place = [](XCDriverLayout* layout, XCDriverControl* box, int share) {
        // A box that could not be built leaves its place empty.
        if (box)
            layout->addControl(box, share, true);
        else
            layout->addGap(share);
    };
    XCDriverLayout* tables = new XCDriverLayoutHorizontal(metrics);
    tables->addGap(kSizeSymbol0);
    place(tables, buildPhaseTableBox(35652, true), 34);
    tables->addGap(kSizeSymbol0);
    place(tables, buildStateBox(24557), 32);
    tables->addGap(kSizeSymbol0);
    place(tables, buildPhaseTableBox(35651, false), 34);
    tables->addGap(kSizeSymbol0);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(tables, 70);
    column->addGap(kSizeSymbol0);
    // The messages box is null as soon as one of its four variables is missing; the lower 30 then
    // stays blank.
    place(column, buildMessagesBox(), 30);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverLayout* XCViewXmlCreatorJOFOR::buildMeasurementsPage() {
    const JoforRow rows[] = {{L"A", 160},  {L"AP", 24535}, {L"RP", 933},
                             {L"VA", 241}, {L"PF", 133},   {L"DA", 924}};
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    // The opening 4 and six gaps of 16 add up to 100, while the rows themselves have the height
    // kSizeSymbol1.
    content->addGap(4);
    for (const JoforRow& row : rows) {
        SideRow side = sideCodes(row.code, false);
        SVariableData caption;
        caption.addCaptionId(row.captionId);
        XCDriverLayout* line = buildSideRow(side, caption, WideRow, true);
        // Limits work on the widgets held in side, so they are applied after buildSideRow has been
        // given it. Both sides share one limit code here, unlike on the harmonics page.
        applyLimits(side.widgets, row.code, 2);
        content->addOwnedLayout(line, kSizeSymbol1);
        content->addGap(16);
    }
    content->addGap(kSizeSymbol0);
    XCDriverControlBox* rowsBox = new XCDriverControlBox();
    rowsBox->layout = content;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    // The supply box is optional: when it is null, a gap of 40 holds its place above the headers
    // and the quantity rows keep their 60.
    if (XCDriverControl* supply = buildSupplyBox())
        column->addControl(supply, 40, true);
    else
        column->addGap(40);
    column->addGap(kSizeSymbol0);
    column->addControl(hiddenBox(wideSideHeader()), kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(hiddenBox(widePhaseHeader()), kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(rowsBox, 60, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverLayout* XCViewXmlCreatorJOFOR::buildHarmonicsPage() {
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    content->addGap(6);
    // Odd orders from 3 to 25 make twelve rows. The gap of 8 is skipped before the first, so the
    // shares are 6 + 11 * 8 + 6 = 100; a different range needs different gaps.
    for (int order = 3; order <= 25; order += 2) {
        SideRow side = harmonicCodes(order);
        SVariableData caption;
        caption.addCaptionId(564, order);
        XCDriverLayout* line = buildSideRow(side, caption, WideRow, true);
        // Each side takes its own limits.
        const std::wstring n = std::to_wstring(order);
        // For order 5 the limit codes are ARM5AN for the N widgets and ARM5AL for the L widgets.
        applyLimits(side.nWidgets, (L"ARM" + n + L"AN").c_str(), 2);
        applyLimits(side.lWidgets, (L"ARM" + n + L"AL").c_str(), 2);
        if (order > 3)
            content->addGap(8);
        content->addOwnedLayout(line, kSizeSymbol1);
    }
    content->addGap(6);
    return framePage(wideSideHeader(), widePhaseHeader(), content);
}
