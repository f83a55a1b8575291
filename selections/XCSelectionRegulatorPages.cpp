/*
 * Builds the selection pages of regulators: phase groups, energy counters, harmonics, capacitor
 * steps and switch counters. Most page methods follow one course: clear a form, add a row per
 * table entry, order or step with cells judged by the shared offer, then take the label column and
 * reference columns from the form and clear it again. The energy page makes its controls directly,
 * and the harmonic sets and totals go to a separate builder. A page without rows comes back as
 * null, so callers must be ready to leave it out.
 */
#include "selections/XCSelectionRegulatorPages.h"

#include <string>

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Indexed by group on the groups page. Elsewhere entry 0 captions a single column or the plain
// values, and entry 1 the maxima.
const int kRegulatorGroupCaptions[XCSelectionRegulatorPages::kMaxGroups] = {138, 184, 185};
// The gap between an energy caption and its cell: a size code of its own.
const int kRegulatorEnergyGap = kSizeSymbol0 - 8;
// Cells per group: L1, L2, L3 and the total III. The row methods place cells by this number, so it
// must equal the column count of kRegulatorGroupStyle.
const int kRegulatorPlaces = 4;
const int kRegulatorHarmonicPlaces = 3;
// The left half shows orders 1 to 16, the right one 17 to 31, which is 15 rows and one blank.
const int kRegulatorHalfOrders = 16;
const int kRegulatorLastOrder = 31;

const XCSelectionColumnStyle kRegulatorGroupStyle = {
    4,
    {25, 25, 25, 25},
    {25, 25, 25, 25},
    {L"L1", L"L2", L"L3", L"III"},
    true,
    kSizeSymbol0,
    0,
    7u,
    false,
    false,
    0,
};

const XCSelectionColumnStyle kRegulatorHarmonicStyle = {
    3, {33, 33, 33, 0}, {33, 33, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, false, kSizeSymbol0, 0, 7u, false,
    1, // a gap of 1 % after the toggle
};

// The fourth column holds the step's switching time (caption text 666).
const XCSelectionColumnStyle kRegulatorCapacitorStyle = {
    4,
    {25, 25, 25, 25},
    {25, 25, 25, 25},
    {L"L1", L"L2", L"L3", L"IDS_00666"},
    true,
    kSizeSymbol0,
    0,
    0u,
    false,
    0,
    false,
    false,
    false,
    true, // the steps' rows have no toggle place
};

// The odd harmonics: one cell per column, no toggle place, the header rows
// the select-all check and a row-high gap.
const XCSelectionColumnStyle kRegulatorOddHarmonicStyle = {
    1,
    {100, 0, 0, 0},
    {100, 0, 0, 0},
    {nullptr, nullptr, nullptr, nullptr},
    false,
    kSizeSymbol0,
    0,
    0u,
    false,
    0,
    true,
    false,
    false,
    false,
    false,
    true, // no header checks
};

// The headers of the harmonics per phase with their maxima: the select-all
// and the L1 to L3 checks set off by 1 % after the toggle place.
const XCSelectionColumnStyle kRegulatorPhaseHarmonicHeaderStyle = {
    3, {33, 33, 33, 0}, {33, 33, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, false, kSizeSymbol0, 1, 7u, false, 0,
};

// The steps' switch counters: the cell after the leading gaps, the header
// rows the select-all check and a row-high gap.
const XCSelectionColumnStyle kRegulatorSwitchCounterStyle = {
    1,
    {100, 0, 0, 0},
    {100, 0, 0, 0},
    {nullptr, nullptr, nullptr, nullptr},
    false,
    kSizeSymbol0,
    0,
    0u,
    false,
    0,
    false,
    false,
    false,
    true,
    false,
    true, // no header checks
};

// Counts the odd orders, it is not the highest one: six of them run from 3 to 13.
const int kRegulatorOddOrders = 6;
// Orders 1 to 10 stand on the left and 11 to 20 on the right; the same number is the row count
// each half is padded to.
const int kRegulatorPhaseHalfOrders = 10;
const int kRegulatorPhaseLastOrder = 20;

} // namespace

// All six (+) rows come before the six (-) rows. Since buildGroupsPage cuts a table from its end,
// a row limit of 6 on this one would keep just the (+) half. The negative kind in the last entry
// ends the loops.
const XCSelectionRowDef XCSelectionRegulatorPages::kPowerRows[] = {
    {9, 24535, L" (+)", -1}, {11, 344, L" (+)", -1},   {13, 345, L" (+)", -1},   {15, 241, L" (+)", -1},
    {17, 133, L" (+)", -1},  {19, 32961, L" (+)", -1}, {10, 24535, L" (-)", -1}, {12, 344, L" (-)", -1},
    {14, 345, L" (-)", -1},  {16, 241, L" (-)", -1},   {18, 133, L" (-)", -1},   {20, 32961, L" (-)", -1},
    {-1, 0, nullptr, -1},
};

// Rows marked kSingleVariableRow have one variable for the whole device and go through
// addEnergyRow; the mark has no effect on a row of the frequency kind, which is tested first.
const XCSelectionRowDef XCSelectionRegulatorPages::kAnalyserGeneralRows[] = {
    {0, 342, nullptr, -1},
    {1, 343, nullptr, -1},
    {3, 346, nullptr, -1},
    {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1},
    {8, 347, nullptr, -1},
    {7, 574, nullptr, -1},
    {52, 32750, nullptr, -1},
    {34, 566, L" (+)", kSingleVariableRow},
    {38, 567, L" (+)", kSingleVariableRow},
    {44, 568, L" (+)", kSingleVariableRow},
    {50, 32235, L" (+)", kSingleVariableRow},
    {35, 566, L" (-)", kSingleVariableRow},
    {39, 567, L" (-)", kSingleVariableRow},
    {45, 568, L" (-)", kSingleVariableRow},
    {51, 32235, L" (-)", kSingleVariableRow},
    {-1, 0, nullptr, -1},
};

// The forms are built with m_rowHeight, so it must be declared before them. The offer starts with
// a default request, which has to be replaced before pages are built, as each cell is judged while
// its row is added.
XCSelectionRegulatorPages::XCSelectionRegulatorPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : m_metrics(metrics), m_rowHeight(XCSelectionDocument::rowHeight(metrics)),
      m_offer(driver, SelectionTypeSet()), m_groups(metrics, m_rowHeight, kMaxGroups, kRegulatorGroupStyle),
      m_harmonics(metrics, m_rowHeight, 1, kRegulatorHarmonicStyle),
      m_capacitors(metrics, m_rowHeight, 1, kRegulatorCapacitorStyle),
      m_oddHarmonics(metrics, m_rowHeight, 2, kRegulatorOddHarmonicStyle),
      m_switchCounters(metrics, m_rowHeight, 1, kRegulatorSwitchCounterStyle) {}

// Each form keeps images of its own, so a form added to the class must be added here too.
void XCSelectionRegulatorPages::setImages(const XCSelectionCheckImages& images) {
    m_images = images;
    m_groups.setImages(images);
    m_harmonics.setImages(images);
    m_capacitors.setImages(images);
    m_oddHarmonics.setImages(images);
    m_switchCounters.setImages(images);
}

// The empty string marks a place whose variable is not offered. It is kept as a cell, because a
// form assigns cells to columns by their position.
XCWString XCSelectionRegulatorPages::offered(const XCWString& mnemonic) {
    const XCWString reference = m_offer.referenceOf(mnemonic);
    return m_offer.offers(reference) ? reference : XCWString();
}

bool XCSelectionRegulatorPages::addPhaseRow(const XCSelectionRowRecord& record, int groups) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    // Cells run group by group, at index 4 * g + p: L3 of the second group is cell 6. Place 3 is
    // the total, which falls under the III header.
    for (int g = 0; g < groups; ++g)
        for (int p = 0; p < kRegulatorPlaces; ++p)
            cells.push_back(offered(buildVariableMnemonic(mnemonic, record.kind, g, p, false, XCWString())));
    return m_groups.addRow(record.texts, cells);
}

bool XCSelectionRegulatorPages::addFrequencyRow(const XCSelectionRowRecord& record, int groups) {
    // The total alone, under the L1 header.
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int g = 0; g < groups; ++g) {
        cells.push_back(offered(buildVariableMnemonic(mnemonic, record.kind, g, 3, false, XCWString())));
        // Appends three empty cells after the total, so that each group fills four places and the
        // totals land in cells 0, 4 and 8.
        cells.resize(cells.size() + kRegulatorPlaces - 1);
    }
    return m_groups.addRow(record.texts, cells);
}

bool XCSelectionRegulatorPages::addEnergyRow(const XCSelectionRowRecord& record, int groups) {
    // All places start empty and just one is filled, so groups must be at least 1 for the index
    // below to exist.
    std::vector<XCWString> cells(static_cast<size_t>(groups) * kRegulatorPlaces);
    XCWString mnemonic;
    // The counter belongs to no group and no phase, hence -1 for both. It is shown in cell 3,
    // under III of the first group; the other groups stay blank in this row.
    cells[kRegulatorPlaces - 1] =
        offered(buildVariableMnemonic(mnemonic, record.kind, -1, -1, false, XCWString()));
    return m_groups.addRow(record.texts, cells);
}

XCDriverLayout* XCSelectionRegulatorPages::buildGroupsPage(const XCSelectionRowDef* table, int groups,
                                                           int labelWidth, int groupWidth, int rowLimit) {
    m_groups.clear();
    XCSelectionRowRecord record;
    // The limit counts table rows, whether or not they are offered. 0 takes none, and a negative
    // limit never reaches 0, so the table runs to its end entry.
    for (const XCSelectionRowDef* row = table; row->kind >= 0 && rowLimit != 0; ++row, --rowLimit) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        if (row->kind == kFrequencyKind)
            addFrequencyRow(record, groups);
        else if (row->reserved == kSingleVariableRow)
            addEnergyRow(record, groups);
        else
            addPhaseRow(record, groups);
    }
    if (!m_groups.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
    // The label column and the reference columns all come from the same collected rows, so no row
    // may be added or cleared between these calls.
    page->addOwnedLayout(m_groups.buildLabelColumn(), labelWidth);
    for (int g = 0; g < groups; ++g) {
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(
            m_groups.buildReferenceColumn(g, kRegulatorGroupCaptions[g], kRegulatorGroupStyle), groupWidth);
    }
    page->addGap(kSizeSymbol0);
    m_groups.clear();
    return page;
}

// Makes one line per counter and a select-all check above them. The lines are collected first,
// because the check needs the references of all selectable counters. With a first counter that is
// selectable, a second that binds but does not meet the request and a third that does not bind,
// the page has two lines and the check covers one reference.
XCDriverLayout* XCSelectionRegulatorPages::buildEnergyPage(const XCSelectionRowDef* table) {
    std::vector<XCDriverLayoutHorizontal*> rows;
    std::vector<XCWString> offeredList;
    XCWString mnemonic;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        const XCWString reference =
            m_offer.referenceOf(buildVariableMnemonic(mnemonic, row->kind, -1, -1, false, XCWString()));
        // The list ends at the first counter the device lacks. The caption
        // check is made only past this test, so nothing is left unowned.
        if (!m_offer.binds(reference))
            break;
        XCDriverControlCheck* name = XCSelectionChecks::headerTextId(row->captionId);
        if (row->extraCaption != nullptr)
            name->addText(row->extraCaption);
        // The caption starts disabled and is enabled only together with a selectable cell, so a
        // counter that exists without meeting the request is still listed, but greyed.
        name->enabled = false;
        XCDriverControlCheck* cell;
        if (m_offer.offers(reference)) {
            cell = XCSelectionChecks::cell(reference);
            name->addVariable(reference.data());
            name->enabled = true;
            offeredList.push_back(reference);
        } else {
            // A disabled check without a variable holds the place of the cell, so the line keeps
            // its layout.
            cell = new XCDriverControlCheck();
            cell->enabled = false;
        }
        // Equal gaps on both sides centre the cell, whose width is the row height.
        XCDriverLayoutHorizontal* centre = new XCDriverLayoutHorizontal(m_metrics);
        centre->addGap(50);
        centre->addControl(cell, m_rowHeight, true);
        centre->addGap(50);
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(m_metrics);
        line->addControl(name, 20, true);
        line->addGap(kRegulatorEnergyGap);
        line->addOwnedLayout(centre, 80);
        rows.push_back(line);
    }
    // The collected lines belong to nobody until the column takes them; returning here is right
    // only because there are none.
    if (rows.empty())
        return nullptr;
    XCDriverControlCheck* all = XCSelectionChecks::headerTextId(32312);
    XCSelectionChecks::addAll(all, offeredList);
    // A page of greyed lines is still returned, with its select-all check disabled.
    all->enabled = !offeredList.empty();
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(m_metrics);
    // These two gaps repeat the width of a caption and the gap after it, so the check stands over
    // the cells.
    header->addGap(20);
    header->addGap(kRegulatorEnergyGap);
    header->addControl(all, 80, true);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
    column->addGap(50);
    column->addOwnedLayout(header, m_rowHeight);
    for (XCDriverLayoutHorizontal* row : rows) {
        column->addGap(kSizeSymbol1);
        column->addOwnedLayout(row, m_rowHeight);
    }
    column->addGap(50);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

bool XCSelectionRegulatorPages::addHarmonicRow(const XCSelectionRowRecord& record) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int p = 0; p < kRegulatorHarmonicPlaces; ++p)
        cells.push_back(offered(buildHarmonicMnemonic(mnemonic, record.kind, record.order, p, XCWString())));
    return m_harmonics.addRow(record.texts, cells);
}

// Gives two layouts: the label column as the result and the cells through harmonics. Either both
// are set or both are null, so the caller need test only the result, and it takes over both.
XCDriverLayout* XCSelectionRegulatorPages::buildHarmonicHalf(int magnitude, int first, int last,
                                                             bool blankRow, XCDriverLayout*& harmonics) {
    m_harmonics.clear();
    XCSelectionRowRecord record;
    for (int order = first; order <= last; ++order) {
        // Order 1 has a caption text of its own; the other orders share one text that takes the
        // order as a number.
        if (order == 1) {
            record.refill(magnitude, order, 816, nullptr);
        } else {
            record.refill(magnitude, order, 564, nullptr);
            record.texts.back()->addIntegerParam(order);
        }
        addHarmonicRow(record);
    }
    // Set before the early return, so that the caller never reads an old pointer for an empty
    // half.
    harmonics = nullptr;
    if (!m_harmonics.hasRows())
        return nullptr;
    // Added only after the test for rows, so a half in which nothing is offered stays null instead
    // of becoming a blank column.
    if (blankRow)
        m_harmonics.addEmptyRow();
    XCDriverLayout* names = m_harmonics.buildLabelColumn();
    harmonics = m_harmonics.buildReferenceColumn(0, kRegulatorGroupCaptions[0], kRegulatorHarmonicStyle);
    // The right half fills the same form next, and must not start with the rows of the left one.
    m_harmonics.clear();
    return names;
}

XCDriverLayout* XCSelectionRegulatorPages::buildHarmonicPage(int magnitude) {
    XCDriverLayout* leftHarmonics = nullptr;
    XCDriverLayout* rightHarmonics = nullptr;
    XCDriverLayout* leftNames = buildHarmonicHalf(magnitude, 1, kRegulatorHalfOrders, false, leftHarmonics);
    // The right half ends with a blank row, so that it has as many rows as
    // the left one.
    XCDriverLayout* rightNames =
        buildHarmonicHalf(magnitude, kRegulatorHalfOrders + 1, kRegulatorLastOrder, true, rightHarmonics);
    if (leftNames == nullptr && rightNames == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
    // A half that stands alone is centred: a gap of 25 on each side of its two columns of 25 makes
    // 100, the same total as the four columns of two halves.
    if (leftNames == nullptr || rightNames == nullptr) {
        page->addGap(25);
        page->addGap(kSizeSymbol0);
    }
    for (XCDriverLayout* names : {leftNames, rightNames}) {
        if (names == nullptr)
            continue;
        page->addOwnedLayout(names, 25);
        page->addGap(kSizeSymbol0);
        // The label column tells which half is being placed, so that its own cells follow it.
        page->addOwnedLayout(names == leftNames ? leftHarmonics : rightHarmonics, 25);
        page->addGap(kSizeSymbol0);
    }
    if (leftNames == nullptr || rightNames == nullptr) {
        page->addGap(25);
        page->addGap(kSizeSymbol0);
    }
    return page;
}

// Uses none of the forms; the shared offer is passed on, so the current request applies here as
// well.
XCDriverLayout* XCSelectionRegulatorPages::buildHarmonicSetsPage(const XCSelectionHarmonicSetRow* sets,
                                                                 int count) {
    return XCSelectionHarmonicSetsPage::build(m_offer, m_metrics, sets, count);
}

// Needs four cells, as kRegulatorCapacitorStyle has four columns: the three phases of the step,
// then the one value that has no phase. Both mnemonics are built from the step argument; of the
// record only the texts are used.
bool XCSelectionRegulatorPages::addCapacitorRow(const XCSelectionRowRecord& record, int step) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int c = 0; c < kRegulatorHarmonicPlaces; ++c)
        cells.push_back(offered(buildCapacitorMnemonic(mnemonic, 254, step, 0, c)));
    cells.push_back(offered(buildCapacitorMnemonic(mnemonic, 257, step, -1, -1)));
    return m_capacitors.addRow(record.texts, cells);
}

XCDriverLayout* XCSelectionRegulatorPages::buildCapacitorPage(int steps) {
    m_capacitors.clear();
    XCSelectionRowRecord record;
    // Steps count from 1, both in the caption and in the mnemonic. With 0 steps no row is added
    // and the page is null.
    for (int step = 1; step <= steps; ++step) {
        record.refill(254, 0, 35115, nullptr);
        record.texts.back()->addIntegerParam(step);
        addCapacitorRow(record, step);
    }
    if (!m_capacitors.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(m_capacitors.buildLabelColumn(), 40);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(
        m_capacitors.buildReferenceColumn(0, kRegulatorGroupCaptions[0], kRegulatorCapacitorStyle), 60);
    page->addGap(kSizeSymbol0);
    m_capacitors.clear();
    return page;
}

// Puts the value and its maximum side by side, one cell for each of the two reference columns. The
// maximum has the same mnemonic with MX appended, made on a copy because the plain one is still
// needed for the first cell.
bool XCSelectionRegulatorPages::addOddHarmonicRow(const XCSelectionRowRecord& record) {
    XCWString mnemonic;
    buildHarmonicMnemonic(mnemonic, record.kind, record.order, -1, XCWString());
    XCWString maximum(mnemonic);
    maximum += L"MX";
    const std::vector<XCWString> cells = {offered(mnemonic), offered(maximum)};
    return m_oddHarmonics.addRow(record.texts, cells);
}

XCDriverLayout* XCSelectionRegulatorPages::buildOddHarmonicsPage(int magnitude) {
    m_oddHarmonics.clear();
    XCSelectionRowRecord record;
    for (int j = 1; j <= kRegulatorOddOrders; ++j) {
        // 2 * j + 1 gives 3 for j = 1 and 13 for j = 6. Order 1 is left out.
        record.refill(magnitude, 2 * j + 1, 564, nullptr);
        record.texts.back()->addIntegerParam(2 * j + 1);
        addOddHarmonicRow(record);
    }
    if (!m_oddHarmonics.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(m_oddHarmonics.buildLabelColumn(), 34);
    // Column 0 holds the values and column 1 the maxima, in the order in which addOddHarmonicRow
    // lists its cells. The widths 34, 33 and 33 make 100.
    for (int g = 0; g < 2; ++g) {
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(
            m_oddHarmonics.buildReferenceColumn(g, kRegulatorGroupCaptions[g], kRegulatorOddHarmonicStyle),
            33);
    }
    page->addGap(kSizeSymbol0);
    m_oddHarmonics.clear();
    return page;
}

bool XCSelectionRegulatorPages::addPhaseHarmonicRow(const XCSelectionRowRecord& record, bool maxima) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int p = 0; p < kRegulatorHarmonicPlaces; ++p) {
        buildHarmonicMnemonic(mnemonic, record.kind, record.order, p, XCWString());
        // Appended to the buffer itself: buildHarmonicMnemonic writes the mnemonic anew for the
        // next phase, so the suffix does not pile up.
        if (maxima)
            mnemonic += L"MX";
        cells.push_back(offered(mnemonic));
    }
    // Goes into the form that buildHarmonicHalf also uses; each half must therefore be finished
    // and cleared before another one begins.
    return m_harmonics.addRow(record.texts, cells);
}

// Builds one half of a sheet, labels and cells together, and pads it to the given number of lines
// so that two halves side by side line up.
XCDriverLayout* XCSelectionRegulatorPages::buildPhaseHarmonicHalf(int magnitude, bool maxima, int first,
                                                                  int last, int lines) {
    m_harmonics.clear();
    XCSelectionRowRecord record;
    for (int order = first; order <= last; ++order) {
        // The order itself is the caption, as a number of its own.
        record.clearTexts();
        // refill is not used here, so kind and order must be set by hand; addPhaseHarmonicRow
        // builds its mnemonics from both.
        record.kind = magnitude;
        record.order = order;
        record.texts.push_back(new XCDriverControl::XCText(std::to_wstring(order).c_str()));
        addPhaseHarmonicRow(record, maxima);
    }
    if (!m_harmonics.hasRows())
        return nullptr;
    // With 10 lines and seven rows added, three blank ones follow. This comes after the test for
    // rows, so an empty half stays null and is not filled up with blanks.
    while (m_harmonics.rowCount() < lines)
        m_harmonics.addEmptyRow();
    XCDriverLayoutHorizontal* inner = new XCDriverLayoutHorizontal(m_metrics);
    inner->addOwnedLayout(m_harmonics.buildLabelColumn(), 20);
    inner->addOwnedLayout(m_harmonics.buildReferenceColumn(0, kRegulatorGroupCaptions[maxima ? 1 : 0],
                                                           kRegulatorPhaseHarmonicHeaderStyle),
                          80);
    m_harmonics.clear();
    XCDriverLayoutVertical* half = new XCDriverLayoutVertical(m_metrics);
    half->addGap(kSizeSymbol0);
    half->addOwnedLayout(inner, 100);
    half->addGap(kSizeSymbol0);
    return half;
}

XCDriverLayout* XCSelectionRegulatorPages::buildPhaseHarmonicsSheet(int magnitude) {
    XCDriverControlTab* inner = nullptr;
    // The plain values make the first sheet and the maxima the second. Either can be missing
    // without the other, and a single sheet still gets the tab around it.
    for (bool maxima : {false, true}) {
        XCDriverLayout* left = buildPhaseHarmonicHalf(magnitude, maxima, 1, kRegulatorPhaseHalfOrders,
                                                      kRegulatorPhaseHalfOrders);
        XCDriverLayout* right = buildPhaseHarmonicHalf(magnitude, maxima, kRegulatorPhaseHalfOrders + 1,
                                                       kRegulatorPhaseLastOrder, kRegulatorPhaseHalfOrders);
        // Deleting a null pointer does nothing, so both can be deleted without asking which half
        // was built.
        if (left == nullptr || right == nullptr) {
            // A page needs both halves: the one built alone goes.
            delete left;
            delete right;
            continue;
        }
        XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
        page->addGap(kSizeSymbol1);
        page->addOwnedLayout(left, 50);
        page->addGap(kSizeSymbol1);
        page->addOwnedLayout(right, 50);
        page->addGap(kSizeSymbol1);
        // Made only when the first page is ready, so that no empty tab has to be removed when
        // neither page comes about.
        if (inner == nullptr)
            inner = new XCDriverControlTab();
        XCSelectionDocument::addSheet(*inner, page, nullptr, kRegulatorGroupCaptions[maxima ? 1 : 0]);
    }
    if (inner == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(inner, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* sheet = new XCDriverLayoutHorizontal(m_metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(column, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

// The mnemonic is NCC and the step number, so step 3 asks for NCC3. The record supplies only the
// caption; its kind is not read here.
bool XCSelectionRegulatorPages::addSwitchCounterRow(const XCSelectionRowRecord& record, int step) {
    XCWString mnemonic(L"NCC");
    mnemonic += std::to_wstring(step).c_str();
    const std::vector<XCWString> cells = {offered(mnemonic)};
    return m_switchCounters.addRow(record.texts, cells);
}

XCDriverLayout* XCSelectionRegulatorPages::buildSwitchCountersPage(const std::function<int()>& stepCount,
                                                                   int captionId) {
    m_switchCounters.clear();
    XCSelectionRowRecord record;
    // The count may change while the device is identified: it is asked
    // again before every step, so that such a change only moves the end.
    for (int step = 1; step <= stepCount(); ++step) {
        record.refill(254, 0, 35115, nullptr);
        record.texts.back()->addIntegerParam(step);
        addSwitchCounterRow(record, step);
    }
    if (!m_switchCounters.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(m_switchCounters.buildLabelColumn(), 40);
    page->addGap(kSizeSymbol0);
    // The caption comes from the caller, unlike the other pages, which take it from the group
    // captions.
    page->addOwnedLayout(m_switchCounters.buildReferenceColumn(0, captionId, kRegulatorSwitchCounterStyle),
                         60);
    page->addGap(kSizeSymbol0);
    m_switchCounters.clear();
    return page;
}

// Differs from buildHarmonicSetsPage only in the last argument, which is given here as false and
// left to its default there.
XCDriverLayout* XCSelectionRegulatorPages::buildHarmonicTotalsPage(const XCSelectionHarmonicSetRow* sets,
                                                                   int count) {
    return XCSelectionHarmonicSetsPage::build(m_offer, m_metrics, sets, count, false);
}
