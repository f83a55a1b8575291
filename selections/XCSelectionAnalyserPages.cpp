/*
 * Builds the pages on which a user ticks an analyser's variables, as trees of layouts, boxes and
 * check controls. Row tables or number ranges are turned into mnemonics, the offer resolves each
 * mnemonic to a reference, and the references become the cells of rows in the shared form m_form,
 * from which label and value columns are then built. Because that form is reused, a page clears
 * it, fills it and takes its columns before the next page starts. startDocument has to come first,
 * since it sets the request against which variables are offered. Page builders mostly return null
 * when nothing is offered, so that the caller can leave the page out.
 */
#include "selections/XCSelectionAnalyserPages.h"

#include <string>

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Symbolic sizes of the layout framework, handed to addGap and addControl in the same argument as
// the plain shares such as 25 or 100. They are not counted when the shares of a page are added up
// to 100.
const int kAnalyserGap = kSizeSymbol0;
const int kAnalyserHalfGap = kSizeSymbol1;

// These are positions for request().test(), not masks: 2 means the bit of value 4.
enum : unsigned { kAnalyserEventBit = 2, kAnalyserScadaBit = 4, kAnalyserHarmonicBit = 7 };
enum : int { kAnalyserFrequencyKind = 4, kAnalyserDemandKind = 21, kAnalyserAnalogKind = 52 };

// vertical [G, box 100, G] around a box of the caption holding the layout.
XCDriverLayout* analyserBoxColumn(const XCDriverLayoutMetrics* metrics, XCDriverLayout* inner, bool hidden,
                                  int captionId) {
    // A hidden box gets the plain text "X" and ignores captionId, so callers pass 0 for it. It
    // puts a label column in the same frame of box and gaps as the captioned value columns beside
    // it, which keeps their lines comparable in height.
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = inner;
    box->hide = hidden;
    if (hidden)
        box->addText(L"X");
    else
        XCSelectionDocument::addTextId(box, captionId);
    XCDriverLayoutVertical* outer = new XCDriverLayoutVertical(metrics);
    outer->addGap(kAnalyserGap);
    outer->addControl(box, 100, true);
    outer->addGap(kAnalyserGap);
    return outer;
}

// The lines of the analog inputs page: each item at G with G between two,
// a gap of G standing for an item that is null. With inLine each item sits
// in a cell [G, item 100, G].
void analyserAddSpacedItems(const XCDriverLayoutMetrics* metrics, XCDriverLayoutVertical* column,
                            const std::vector<XCDriverControl*>& items, bool inLine) {
    // Gaps go between items and not around them, so the caller adds the space above and below.
    // Three items, the second null, give: item, gap, gap standing for the item, gap, item. The
    // third item thus keeps the same position as in a column where all three exist.
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            column->addGap(kAnalyserGap);
        if (items[i] == nullptr) {
            column->addGap(kAnalyserGap);
        } else if (inLine) {
            // The cell layout adds a gap on either side of the check, while its height in the
            // column stays the same as for an item added directly. Label and value columns can
            // therefore differ in inLine and still line up.
            XCDriverLayoutHorizontal* cell = new XCDriverLayoutHorizontal(metrics);
            cell->addGap(kAnalyserGap);
            cell->addControl(items[i], 100, true);
            cell->addGap(kAnalyserGap);
            column->addOwnedLayout(cell, kAnalyserGap);
        } else {
            column->addControl(items[i], kAnalyserGap, true);
        }
    }
}

// vertical [20, the box 60, 20] for a digital box.
XCDriverLayout* analyserMiddleBand(const XCDriverLayoutMetrics* metrics, XCDriverControlBox* box) {
    // The shares 20, 60 and 20 make up the full height, which centres the box vertically.
    XCDriverLayoutVertical* band = new XCDriverLayoutVertical(metrics);
    band->addGap(20);
    band->addControl(box, 60, true);
    band->addGap(20);
    return band;
}

} // namespace

// Caption text ids by value column; the index is the same column number that the form uses for its
// reference columns.
const int XCSelectionAnalyserPages::kValueCaptions[kValueColumns] = {138, 184, 185};

// Places, place widths, header widths, header captions, header font,
// separator before the select-all check, lead gap, toggled places, label
// font, gap after the toggle, no toggle place, headers only when used,
// always built.
// clang-format off
const XCSelectionColumnStyle XCSelectionAnalyserPages::kValueStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, false};
// Differs from kValueStyle in the separator size and in being always built: buildValueColumn
// returns a column of this style even when no row has a value in it.
const XCSelectionColumnStyle XCSelectionAnalyserPages::kFullValueStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol0, 0, 7u, false, 0,
    false, false, true};
const XCSelectionColumnStyle XCSelectionAnalyserPages::kMaxMinStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol0, 0, 7u, true, 0,
    false, false, true};
// Three places of 33 leave 1 of the 100 unused, and the fourth place is switched off by the count
// 3, a width of 0 and a null caption. Code that walks the places must go by placeCount and not by
// the array length.
const XCSelectionColumnStyle XCSelectionAnalyserPages::kHarmonicStyle = {
    3, {33, 33, 33, 0}, {33, 33, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, false, kSizeSymbol0, 0, 7u, false, 1,
    false, false, false};
// The toggle mask is 0 here, whereas 7 (1 + 2 + 4) in the other styles covers the first three
// places and leaves a fourth one, the III column, out of the toggle.
const XCSelectionColumnStyle XCSelectionAnalyserPages::kTariffStyle = {
    3, {33, 34, 33, 0}, {33, 34, 33, 0}, {L"T1", L"T2", L"T3", nullptr}, true, kSizeSymbol0, 0, 0u, false, 0,
    true, true, true};
const XCSelectionColumnStyle XCSelectionAnalyserPages::kEnergyStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol0, 0, 7u, false, 0,
    false, false, true, false, true};
const XCSelectionColumnStyle XCSelectionAnalyserPages::kHarmonicHalfHeaderStyle = {
    3, {33, 33, 33, 0}, {33, 33, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, false, kSizeSymbol0, 1, 7u, false, 0,
    false, false, false};
// clang-format on

XCSelectionAnalyserPages::XCSelectionAnalyserPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : m_metrics(metrics), m_rowHeight(XCSelectionDocument::rowHeight(metrics)), m_bindOnly(false),
      m_valueRowStyle(&kValueStyle), m_harmonicRowStyle(&kHarmonicStyle),
      m_harmonicHeaderStyle(&kHarmonicHalfHeaderStyle), m_energyColumnStyle(&kEnergyStyle),
      m_offer(driver, SelectionTypeSet()), m_form(metrics, m_rowHeight, kValueColumns, kValueStyle) {}

// Call this before any page builder: the constructor gives the offer an empty request, and the
// request set here decides which variables and optional rows appear. The check images are written
// under the new root, so the root has to exist before setImages receives their result.
XmlNode* XCSelectionAnalyserPages::startDocument(XmlDocument& document, const SelectionTypeSet& request) {
    setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, m_offer.driver());
    setImages(XCSelectionDocument::writeCheckImages(root));
    return root;
}

// Null unless the request has the harmonic bit, so a caller has to expect a missing page even for
// a device with harmonic sets.
XCDriverLayout* XCSelectionAnalyserPages::buildSpectrumPage(const XCSelectionHarmonicSetRow* rows,
                                                            int rowCount) {
    if (!m_offer.request().test(kAnalyserHarmonicBit))
        return nullptr;
    return XCSelectionHarmonicSetsPage::build(m_offer, m_metrics, rows, rowCount);
}

// Hands back the reference whatever the outcome, unlike offeredOf, so a row can still show a
// variable that is not selectable. With m_bindOnly the request's test is skipped and the result is
// either Selectable or Missing, according to whether the reference binds.
int XCSelectionAnalyserPages::outcomeOf(const XCWString& mnemonic, XCWString& reference) {
    reference = m_offer.referenceOf(mnemonic);
    if (m_bindOnly)
        return m_offer.binds(reference) ? XCSelectionOffer::Selectable : XCSelectionOffer::Missing;
    return m_offer.test(reference);
}

// An empty string means "not offered". The row builders pass it on as an empty cell, which keeps
// the cells after it in their places, and the builders that make their own checks use it to skip
// the item.
XCWString XCSelectionAnalyserPages::offeredOf(const XCWString& mnemonic) {
    const XCWString reference = m_offer.referenceOf(mnemonic);
    const bool offered = m_bindOnly ? m_offer.binds(reference) : m_offer.offers(reference);
    return offered ? reference : XCWString();
}

// Cells are laid out column by column with four places each, so place p of column c is cell c * 4
// + p. With three columns the row has 12 cells, and cell 6 is place 2 of column 1. Every row
// builder for this form must keep to this grouping, or values land under the wrong phase or
// column.
bool XCSelectionAnalyserPages::buildStandardRow(const XCSelectionRowRecord& record, int firstKind,
                                                int columns) {
    m_form.setRowStyle(*m_valueRowStyle);
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int c = 0; c < columns; ++c)
        for (int p = 0; p < 4; ++p)
            cells.push_back(
                offeredOf(buildVariableMnemonic(mnemonic, record.kind, firstKind + c, p, false, m_infix)));
    return m_form.addRow(record.texts, cells);
}

// A frequency has one value per column. It is asked for with place index 3 but shown in the first
// place, and the three empty cells after it complete the group of four. With three columns the
// values are cells 0, 4 and 8.
bool XCSelectionAnalyserPages::buildFrequencyRow(const XCSelectionRowRecord& record, int firstKind,
                                                 int columns) {
    m_form.setRowStyle(*m_valueRowStyle);
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int c = 0; c < columns; ++c) {
        cells.push_back(
            offeredOf(buildVariableMnemonic(mnemonic, record.kind, firstKind + c, 3, false, m_infix)));
        cells.insert(cells.end(), 3, XCWString());
    }
    return m_form.addRow(record.texts, cells);
}

// The counterpart of the frequency row: three empty cells come first, so the value stands in the
// fourth place, at cells 3, 7 and 11 for three columns. The index goes into the mnemonic where
// other rows pass the place; -1 stands for no index.
bool XCSelectionAnalyserPages::buildTotalRow(const XCSelectionRowRecord& record, int index, int firstKind,
                                             int columns) {
    m_form.setRowStyle(*m_valueRowStyle);
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int c = 0; c < columns; ++c) {
        // A negative firstKind means that the variable has no value kind, so -1 must stay -1 for
        // each column. Adding c to it would turn the second column into kind 0, which is a real
        // kind.
        const int kind = firstKind < 0 ? -1 : firstKind + c;
        cells.insert(cells.end(), 3, XCWString());
        cells.push_back(offeredOf(buildVariableMnemonic(mnemonic, record.kind, kind, index, false, m_infix)));
    }
    return m_form.addRow(record.texts, cells);
}

// Passes an outcome next to each reference, because a harmonic's cell depends on more than being
// offered or not. The number of places follows m_harmonicRowStyle: with the default style's 3 the
// loop ends before the neutral, and a style with 4 places adds it.
bool XCSelectionAnalyserPages::buildHarmonicRow(const XCSelectionRowRecord& record) {
    m_form.setRowStyle(*m_harmonicRowStyle);
    std::vector<XCWString> cells;
    std::vector<int> outcomes;
    XCWString mnemonic;
    for (int p = 0; p < m_harmonicRowStyle->placeCount; ++p) {
        // The fourth place is the neutral, of its own kind: 59 beside the
        // voltages (57), 58 beside the currents.
        const int kind = p < 3 ? record.kind : (record.kind == 57 ? 59 : 58);
        XCWString reference;
        outcomes.push_back(
            outcomeOf(buildHarmonicMnemonic(mnemonic, kind, record.order, p, m_infix), reference));
        cells.push_back(reference);
    }
    return m_form.addRow(record.texts, cells, outcomes, false);
}

// The three places are tariffs here, not phases, and the mnemonic is built with the tariff flag
// set and without the infix. A valueKind of -1 asks for a variable that has no value kind.
bool XCSelectionAnalyserPages::buildTariffRow(const XCSelectionRowRecord& record, int valueKind) {
    m_form.setRowStyle(kTariffStyle);
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int t = 0; t < 3; ++t)
        cells.push_back(
            offeredOf(buildVariableMnemonic(mnemonic, record.kind, valueKind, t, true, XCWString())));
    return m_form.addRow(record.texts, cells);
}

// Adds the table's rows to the form without clearing it, so the caller clears first. The table
// ends at the first entry with a negative kind; without such an entry the loop would run past its
// end. Whether a row was really added is not reported here, so callers ask hasRows afterwards.
void XCSelectionAnalyserPages::addTableRows(const XCSelectionAnalyserRowDef* table) {
    XCSelectionRowRecord record;
    for (const XCSelectionAnalyserRowDef* row = table; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        switch (row->form) {
        case AnalyserRowTwoColumn:
            buildTwoColumnRow(record);
            break;
        case AnalyserRowFrequency:
            buildFrequencyRow(record, 0, kValueColumns);
            break;
        case AnalyserRowTotal:
            // One column, no index and no value kind: the row has just four cells, with its value
            // in the fourth place of the first column.
            buildTotalRow(record, -1, -1, 1);
            break;
        case AnalyserRowNumberedState:
            // The number fills the parameter of the last caption text, so it must be added after
            // refill has renewed the texts and before the row is handed to the form.
            record.texts.back()->addIntegerParam(row->number);
            buildNumberedStateRow(record, row->number);
            break;
        case AnalyserRowNumberedValue:
            buildTotalRow(record, row->number, 0, kValueColumns);
            break;
        case AnalyserRowScadaState:
            record.texts.back()->addIntegerParam(row->number);
            buildScadaStateRow(record, row->number);
            break;
        case AnalyserRowScadaStateNumberText:
            // This caption has no parameter to fill, so the number is appended as a text of its
            // own with a leading space, for instance " 5".
            record.texts.push_back(
                new XCDriverControl::XCText((L" " + std::to_wstring(row->number)).c_str()));
            buildScadaStateRow(record, row->number);
            break;
        default:
            buildStandardRow(record, 0, kValueColumns);
            break;
        }
    }
}

// Both ends are included. Order 1 has a caption of its own, while the higher orders share one text
// that takes the order as its parameter.
void XCSelectionAnalyserPages::addHarmonicRows(int kind, int first, int last) {
    XCSelectionRowRecord record;
    for (int order = first; order <= last; ++order) {
        if (order == 1) {
            record.refill(kind, order, 816, nullptr);
        } else {
            record.refill(kind, order, 564, nullptr);
            record.texts.back()->addIntegerParam(order);
        }
        buildHarmonicRow(record);
    }
}

// Null means that the column is to be left out. Only a style that is not always built can give it,
// and then only for a column in which no row has a value.
XCDriverLayout* XCSelectionAnalyserPages::buildValueColumn(int column, const XCSelectionColumnStyle& style) {
    if (!style.alwaysBuilt && !m_form.columnHasRows(column))
        return nullptr;
    return m_form.buildReferenceColumn(column, kValueCaptions[column], style);
}

XCDriverLayout* XCSelectionAnalyserPages::buildHarmonicColumn() {
    return m_form.buildReferenceColumn(kColumnI, kValueCaptions[kColumnI], kHarmonicStyle);
}

// Shares the width among the columns and takes them; the list must not be empty, as the width is
// divided by its size. What the whole-number division leaves over goes half to each side, with the
// odd unit on the right. Three columns get 33 each with 0 left and 1 right; seven get 14 each with
// 1 on either side.
XCDriverLayout* XCSelectionAnalyserPages::spreadColumns(const XCDriverLayoutMetrics* metrics,
                                                        const std::vector<XCDriverLayout*>& columns,
                                                        int gap) {
    const int n = static_cast<int>(columns.size());
    const int d = 100 / n;
    const int e = (100 - n * d) / 2;
    const int f = 100 - n * d - e;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
    if (e > 0)
        page->addGap(e);
    for (XCDriverLayout* column : columns) {
        page->addGap(gap);
        page->addOwnedLayout(column, d);
    }
    page->addGap(gap);
    if (f > 0)
        page->addGap(f);
    return page;
}

// The label column comes first and is followed by the value columns that exist, so the width of
// each depends on how many values the device offers. With labels and all three values each column
// gets 25; with labels and one value each gets 50.
XCDriverLayout* XCSelectionAnalyserPages::buildGeneralPage(const XCSelectionAnalyserRowDef* table,
                                                           const XCSelectionColumnStyle& style, int gap) {
    m_form.clear();
    addTableRows(table);
    if (!m_form.hasRows())
        return nullptr;
    std::vector<XCDriverLayout*> values;
    for (int c = 0; c < kValueColumns; ++c)
        if (XCDriverLayout* column = buildValueColumn(c, style))
            values.push_back(column);
    std::vector<XCDriverLayout*> columns = {m_form.buildLabelColumn()};
    columns.insert(columns.end(), values.begin(), values.end());
    return spreadColumns(m_metrics, columns, gap);
}

// The page is divided into quarters: labels, checks and two empty ones. The empty quarters keep
// the columns as narrow as they are on a page where all four are filled.
XCDriverLayout* XCSelectionAnalyserPages::buildHarmonicPage(int kind, int last) {
    m_form.clear();
    addHarmonicRows(kind, 1, last);
    if (!m_form.hasRows())
        return nullptr;
    XCDriverLayout* harmonics = buildHarmonicColumn();
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(m_form.buildLabelColumn(), 25);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(harmonics, 25);
    for (int i = 0; i < 2; ++i) {
        page->addGap(kAnalyserGap);
        page->addGap(25);
    }
    page->addGap(kAnalyserGap);
    return page;
}

// Orders 1 to split fill the left half and split + 1 to last the right one. The form serves both
// in turn, so a half's columns are taken before the form is cleared for the next. A half without
// rows is dropped, and the page is null when both are.
XCDriverLayout* XCSelectionAnalyserPages::buildHarmonicHalvesPage(int kind, int split, int last) {
    std::vector<XCDriverLayout*> halves;
    for (int half = 0; half < 2; ++half) {
        m_form.clear();
        addHarmonicRows(kind, half == 0 ? 1 : split + 1, half == 0 ? split : last);
        if (!m_form.hasRows())
            continue;
        // The extra empty row evens out the halves when the second has one order fewer. With split
        // 16 and last 31, and all orders present, the first half has 16 rows and the second 15
        // plus this one.
        if (half == 1)
            m_form.addEmptyRow();
        halves.push_back(m_form.buildLabelColumn());
        halves.push_back(buildHarmonicColumn());
    }
    if (halves.empty())
        return nullptr;
    // One half (its two columns) stands in the middle, between gaps of 25.
    const bool oneHalf = halves.size() == 2;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kAnalyserGap);
    // The lone half's two columns of 25 and the gaps of 25 on both sides again make 100, so its
    // columns are as wide as they would be with both halves present.
    if (oneHalf) {
        page->addGap(25);
        page->addGap(kAnalyserGap);
    }
    for (size_t i = 0; i < halves.size(); ++i) {
        if (i > 0)
            page->addGap(kAnalyserGap);
        page->addOwnedLayout(halves[i], 25);
    }
    if (oneHalf) {
        page->addGap(kAnalyserGap);
        page->addGap(25);
    }
    page->addGap(kAnalyserGap);
    return page;
}

// Builds its columns by hand instead of through the form, one line per input that offers at least
// one value. Inputs are numbered from 1 in list order, and the number follows the position in
// names: if input 2 offers nothing, the next line still belongs to input 3.
XCDriverLayout* XCSelectionAnalyserPages::buildAnalogInputsPage(const std::vector<XCWString>& names) {
    std::vector<XCDriverControl*> labels;
    std::vector<XCDriverControl*> cells[kValueColumns];
    std::vector<XCWString> lists[kValueColumns];
    XCWString mnemonic;
    for (size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        XCWString references[kValueColumns];
        std::vector<XCWString> inputReferences;
        for (int j = 0; j < kValueColumns; ++j) {
            references[j] =
                offeredOf(buildVariableMnemonic(mnemonic, kAnalyserAnalogKind, j, n, false, XCWString()));
            if (!references[j].isEmpty())
                inputReferences.push_back(references[j]);
        }
        if (inputReferences.empty())
            continue;
        // The label is itself a check that stands for all the references of its input, while the
        // check at the head of a column stands for that value of all the inputs.
        XCDriverControlCheck* label = XCSelectionChecks::multi();
        if (names[i].isEmpty())
            XCSelectionDocument::addTextId(label, 565)->addIntegerParam(n);
        else
            label->addText(names[i].data());
        XCSelectionChecks::addAll(label, inputReferences);
        labels.push_back(label);
        // A value the input lacks keeps its line free, so each check stays
        // level with its input's label.
        for (int j = 0; j < kValueColumns; ++j) {
            // The null goes into cells but nothing goes into lists: the line must be kept, yet the
            // column's select-all check must not receive an empty reference.
            if (references[j].isEmpty()) {
                cells[j].push_back(nullptr);
                continue;
            }
            cells[j].push_back(XCSelectionChecks::cell(references[j]));
            lists[j].push_back(references[j]);
        }
    }
    if (labels.empty())
        return nullptr;
    XCDriverLayoutVertical* labelColumn = new XCDriverLayoutVertical(m_metrics);
    labelColumn->addGap(kAnalyserGap);
    // This gap of a row's height stands where the value columns have their select-all check. The
    // gaps of 50 above and below the lines, here and in the value columns, centre them vertically.
    labelColumn->addGap(m_rowHeight);
    labelColumn->addGap(50);
    analyserAddSpacedItems(m_metrics, labelColumn, labels, false);
    labelColumn->addGap(50);
    std::vector<XCDriverLayout*> columns = {analyserBoxColumn(m_metrics, labelColumn, true, 0)};
    // All three value columns are built even if no input has the value, so the page has four
    // columns of 25. Such a column holds nothing but gaps below its select-all check.
    for (int j = 0; j < kValueColumns; ++j) {
        XCDriverControlCheck* all = XCSelectionChecks::selectAll();
        XCSelectionChecks::addAll(all, lists[j]);
        XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
        column->addGap(kAnalyserGap);
        column->addControl(all, kAnalyserGap, true);
        column->addGap(50);
        analyserAddSpacedItems(m_metrics, column, cells[j], true);
        column->addGap(50);
        columns.push_back(analyserBoxColumn(m_metrics, column, false, kValueCaptions[j]));
    }
    return spreadColumns(m_metrics, columns);
}

// Checks for the numbers 1 to count; those not offered are left out and the rest close up. Each
// check therefore carries its own number in its text, such as " 3" after the common caption. A
// count of 0 gives null, like a device that offers none.
XCDriverLayout* XCSelectionAnalyserPages::buildDigitalBox(int kind, int count, int textId, int captionId) {
    std::vector<XCDriverControl*> checks;
    XCWString mnemonic;
    for (int n = 1; n <= count; ++n) {
        const XCWString reference =
            offeredOf(buildVariableMnemonic(mnemonic, kind, -1, n, false, XCWString()));
        if (reference.isEmpty())
            continue;
        XCDriverControlCheck* check = XCSelectionChecks::cell(reference);
        XCSelectionDocument::addTextId(check, textId);
        check->addText((L" " + std::to_wstring(n)).c_str());
        checks.push_back(check);
    }
    if (checks.empty())
        return nullptr;
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = false;
    XCSelectionDocument::addTextId(box, captionId);
    box->layout = XCSelectionDocument::spreadEvenly(m_metrics, checks, kAnalyserGap, true);
    return analyserMiddleBand(m_metrics, box);
}

// Unlike the other pages this one is never null: without any offered row it consists of gaps
// alone. The value of top is the share of free height above the rows, and 50 - top goes below
// them, so it has to lie between 0 and 50.
XCDriverLayout* XCSelectionAnalyserPages::buildDigitalRowsPage(const XCSelectionDigitalRowDef* rows,
                                                               int count, int top) {
    std::vector<XCDriverLayout*> lines;
    XCWString mnemonic;
    for (int i = 0; i < count; ++i) {
        const XCWString reference =
            offeredOf(buildDigitalMnemonic(mnemonic, static_cast<uint32_t>(rows[i].kind), rows[i].number));
        if (reference.isEmpty())
            continue;
        XCDriverControlCheck* caption = XCSelectionChecks::multi();
        XCSelectionDocument::setFont(caption, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                     XCDriverControlFont::Center);
        XCSelectionDocument::addTextId(caption, rows[i].captionId);
        // The caption is a multiple check tied to the same single reference as the cell beside it,
        // so the text can be ticked as well as the cell.
        caption->addVariable(reference.data());
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(m_metrics);
        line->addGap(kAnalyserGap);
        line->addControl(caption, 70, true);
        line->addGap(kAnalyserGap);
        line->addControl(XCSelectionChecks::cell(reference), 30, true);
        line->addGap(kAnalyserGap);
        lines.push_back(line);
    }
    // Spreads a height of 50 over the spaces around the lines, one more than there are lines,
    // which also keeps the divisor above 0. Three lines give 4 spaces of 12, which makes 48, and
    // the remaining 2 are split as 1 above and 1 below. From 50 lines on the spaces become 0.
    const int m = static_cast<int>(lines.size()) + 1;
    const int c = 50 / m;
    const int d = (50 - m * c) / 2;
    const int e = 50 - m * c - d;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
    column->addGap(top);
    if (d != 0)
        column->addGap(d);
    column->addGap(c);
    for (XCDriverLayout* line : lines) {
        column->addOwnedLayout(line, kAnalyserGap);
        column->addGap(c);
    }
    if (e != 0)
        column->addGap(e);
    column->addGap(50 - top);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(25);
    page->addOwnedLayout(column, 50);
    page->addGap(25);
    return page;
}

// Each box is built or null on its own. Two boxes take 10 + 40 + 40 + 10 of the width, and a
// single one is centred with 30 + 40 + 30, so a box has the same width in both cases.
XCDriverLayout* XCSelectionAnalyserPages::buildDigitalPage(int inputs, int outputs) {
    XCDriverLayout* boxes[2] = {buildDigitalBox(54, inputs, 572, 570),
                                buildDigitalBox(55, outputs, 573, 571)};
    std::vector<XCDriverLayout*> present;
    for (XCDriverLayout* box : boxes)
        if (box != nullptr)
            present.push_back(box);
    if (present.empty())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    if (present.size() == 2) {
        page->addGap(10);
        page->addOwnedLayout(present[0], 40);
        page->addGap(kAnalyserGap);
        page->addOwnedLayout(present[1], 40);
        page->addGap(10);
    } else {
        page->addGap(30);
        page->addOwnedLayout(present[0], 40);
        page->addGap(30);
    }
    return page;
}

// Turns the rows now in the form into labels and one value column, half the width each. There are
// no gaps at the outer edges, which leaves the spacing to the layout that takes the section.
XCDriverLayout* XCSelectionAnalyserPages::buildSection(const XCSelectionColumnStyle& style) {
    if (!m_form.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* section = new XCDriverLayoutHorizontal(m_metrics);
    section->addOwnedLayout(m_form.buildLabelColumn(), 50);
    section->addGap(kAnalyserGap);
    section->addOwnedLayout(m_form.buildReferenceColumn(kColumnI, kValueCaptions[kColumnI], style), 50);
    return section;
}

// One value column only, so each row has four cells. Frequency rows need the other builder,
// because their single value belongs in the first place and not under the phases.
XCDriverLayout* XCSelectionAnalyserPages::buildInstantSection(const XCSelectionRowDef* table) {
    m_form.clear();
    XCSelectionRowRecord record;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        if (row->kind == kAnalyserFrequencyKind)
            buildFrequencyRow(record, 0, 1);
        else
            buildStandardRow(record, 0, 1);
    }
    return buildSection(kFullValueStyle);
}

// Two demand rows share one kind and are told apart by their caption ids, so changing 623 or 271
// in a table also changes which value is asked for. Other rows keep -1, meaning no value kind.
XCDriverLayout* XCSelectionAnalyserPages::buildTariffSection(const XCSelectionRowDef* table) {
    m_form.clear();
    XCSelectionRowRecord record;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        int valueKind = -1;
        if (row->kind == kAnalyserDemandKind && row->captionId == 623) {
            // The present demand is a SCADA value only.
            if (!m_offer.request().test(kAnalyserScadaBit))
                continue;
            valueKind = 0;
        } else if (row->kind == kAnalyserDemandKind && row->captionId == 271) {
            valueKind = 1;
        }
        record.refill(row->kind, valueKind, row->captionId, row->extraCaption);
        buildTariffRow(record, valueKind);
    }
    return buildSection(kTariffStyle);
}

// A state has no measured value to record, so its row needs a request with the event or the SCADA
// bit; otherwise nothing is added and the result is false. The caption is expected to hold the
// number already.
bool XCSelectionAnalyserPages::buildNumberedStateRow(const XCSelectionRowRecord& record, int number) {
    if (!m_offer.request().test(kAnalyserScadaBit) && !m_offer.request().test(kAnalyserEventBit))
        return false;
    return buildTotalRow(record, number, -1, 1);
}

bool XCSelectionAnalyserPages::buildScadaStateRow(const XCSelectionRowRecord& record, int number) {
    if (!m_offer.request().test(kAnalyserScadaBit))
        return false;
    return buildTotalRow(record, number, -1, 1);
}

// Composes the mnemonics itself: the base, the phase 1 to 3, then "T" and the tariff, with the
// phase left out for the total. For a base "E" and tariff 2 the cells are E1T2, E2T2, E3T2 and
// ET2; with tariff 0 they are E1, E2, E3 and E.
bool XCSelectionAnalyserPages::buildEnergyRow(const XCSelectionRowRecord& record, int tariff) {
    m_form.setRowStyle(kEnergyStyle);
    XCWString base;
    buildVariableMnemonic(base, record.kind, -1, -1, false, XCWString());
    const XCWString tariffText =
        tariff > 0 ? XCWString(L"T") + XCWString(std::to_wstring(tariff).c_str()) : XCWString();
    std::vector<XCWString> cells;
    for (int p = 1; p <= 3; ++p) {
        XCWString mnemonic = base;
        mnemonic += std::to_wstring(p).c_str();
        mnemonic += tariffText;
        cells.push_back(offeredOf(mnemonic));
    }
    XCWString total = base;
    total += tariffText;
    cells.push_back(offeredOf(total));
    return m_form.addRow(record.texts, cells);
}

// Clears the form first, so the columns of an earlier sheet must already have been taken. Every
// row of the table gets the same tariff, 0 standing for the values without one.
void XCSelectionAnalyserPages::addEnergyRows(const XCSelectionRowDef* table, int tariff) {
    m_form.clear();
    XCSelectionRowRecord record;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        buildEnergyRow(record, tariff);
    }
}

// The energies without a tariff, in the first two quarters of the page, with the other two left
// empty as on the harmonic page.
XCDriverLayout* XCSelectionAnalyserPages::buildEnergyQuarterSheet(const XCSelectionRowDef* table) {
    addEnergyRows(table, 0);
    if (!m_form.hasRows())
        return nullptr;
    XCDriverLayout* values = m_form.buildReferenceColumn(kColumnI, kValueCaptions[kColumnI], kFullValueStyle);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(m_form.buildLabelColumn(), 25);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(values, 25);
    for (int i = 0; i < 2; ++i) {
        page->addGap(kAnalyserGap);
        page->addGap(25);
    }
    page->addGap(kAnalyserGap);
    return page;
}

// For variables that have a total but no phases. The form supplies the label column only, and the
// checks are laid out here, so a label row, its line and its name must be added in the same pass;
// skipping one of them would shift the checks against their labels.
XCDriverLayout* XCSelectionAnalyserPages::buildCentredTotalsSheet(const XCSelectionRowDef* table) {
    m_form.clear();
    std::vector<XCWString> names;
    std::vector<XCDriverLayout*> rows;
    XCSelectionRowRecord record;
    XCWString mnemonic;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        const XCWString name =
            offeredOf(buildVariableMnemonic(mnemonic, row->kind, -1, -1, false, XCWString()));
        if (name.isEmpty())
            continue;
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        m_form.addLabelRow(record.texts, {name});
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(m_metrics);
        // Equal gaps on both sides centre the check, whose width is the row height.
        line->addGap(50);
        line->addControl(XCSelectionChecks::cell(name), m_rowHeight, true);
        line->addGap(50);
        rows.push_back(line);
        names.push_back(name);
    }
    if (rows.empty())
        return nullptr;
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    XCSelectionChecks::addAll(all, names);
    XCDriverLayoutHorizontal* head = new XCDriverLayoutHorizontal(m_metrics);
    head->addGap(kAnalyserGap);
    head->addControl(all, 100, true);
    head->addGap(kAnalyserGap);
    XCDriverLayoutVertical* inner = new XCDriverLayoutVertical(m_metrics);
    inner->addGap(kAnalyserGap);
    inner->addOwnedLayout(head, kSizeSymbol0);
    inner->addGap(kAnalyserGap);
    // A free strip one row high below the select-all check, in the place where a column from the
    // form would have its place captions.
    inner->addGap(m_rowHeight);
    inner->addGap(50);
    for (XCDriverLayout* line : rows) {
        inner->addGap(kAnalyserGap);
        inner->addOwnedLayout(line, kSizeSymbol0);
    }
    inner->addGap(50);
    XCDriverControlBox* box = new XCDriverControlBox();
    XCSelectionDocument::addTextId(box, kValueCaptions[kColumnI]);
    box->layout = inner;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
    column->addGap(kAnalyserGap);
    column->addControl(box, 100, true);
    column->addGap(kAnalyserGap);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(m_form.buildLabelColumn(), 25);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(column, 25);
    for (int i = 0; i < 2; ++i) {
        page->addGap(kAnalyserGap);
        page->addGap(25);
    }
    page->addGap(kAnalyserGap);
    return page;
}

XCDriverLayout* XCSelectionAnalyserPages::buildEnergySheet(const XCSelectionRowDef* table, int tariff) {
    addEnergyRows(table, tariff);
    return buildTariffSheetPage();
}

// Works on whatever rows the form holds, so it must directly follow the code that filled them. The
// value column's style comes through m_energyColumnStyle, which lets a page change the columns
// without changing the rows.
XCDriverLayout* XCSelectionAnalyserPages::buildTariffSheetPage() {
    if (!m_form.hasRows())
        return nullptr;
    XCDriverLayout* values =
        m_form.buildReferenceColumn(kColumnI, kValueCaptions[kColumnI], *m_energyColumnStyle);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(m_form.buildLabelColumn(), 50);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(values, 50);
    page->addGap(kAnalyserGap);
    return page;
}

// The callback captures the table by reference and fills the shared form, so it is meant to be
// called during buildTariffTab and not kept for later.
XCDriverLayout* XCSelectionAnalyserPages::buildEnergyTab(const XCSelectionRowDef* table, int lastTariff,
                                                         const XCSelectionSheet* extra) {
    return buildTariffTab(
        lastTariff, [&](int t) { return buildEnergySheet(table, t); }, extra);
}

// The position in sheets is the tariff number, with 0 for the sheet without a tariff. Null sheets
// are skipped without renumbering: for {total, null, sheet} the second caption still names tariff
// 2. The tab is created with the first sheet that exists, so null comes back when there is neither
// a sheet nor an extra page.
XCDriverLayout* XCSelectionAnalyserPages::tariffTab(const std::vector<XCDriverLayout*>& sheets,
                                                    const XCSelectionSheet* extra) {
    XCDriverControlTab* tab = nullptr;
    for (size_t t = 0; t < sheets.size(); ++t) {
        if (sheets[t] == nullptr)
            continue;
        if (tab == nullptr)
            tab = new XCDriverControlTab();
        XCDriverControl::XCText* caption =
            XCSelectionDocument::addSheet(*tab, sheets[t], L"", t == 0 ? 32312 : 622);
        if (t > 0 && caption != nullptr)
            caption->addIntegerParam(static_cast<int>(t));
    }
    if (extra != nullptr && extra->page != nullptr) {
        if (tab == nullptr)
            tab = new XCDriverControlTab();
        XCSelectionDocument::addSheet(*tab, extra->page, L"", extra->captionId);
    }
    if (tab == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
    column->addGap(kAnalyserGap);
    column->addControl(tab, 100, true);
    column->addGap(kAnalyserGap);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kAnalyserGap);
    page->addOwnedLayout(column, 100);
    page->addGap(kAnalyserGap);
    return page;
}

// One block of harmonics with the plain order number as its label, hence the texts from refill are
// cleared and replaced. The empty rows are added after the hasRows check: padding an empty block
// first could make it look filled, and the caller relies on null for that case.
XCDriverLayout* XCSelectionAnalyserPages::buildHarmonicHalf(int kind, int first, int last, int minRows) {
    m_form.clear();
    XCSelectionRowRecord record;
    for (int order = first; order <= last; ++order) {
        record.refill(kind, order, 0, nullptr);
        record.clearTexts();
        record.texts.push_back(new XCDriverControl::XCText(std::to_wstring(order).c_str()));
        buildHarmonicRow(record);
    }
    if (!m_form.hasRows())
        return nullptr;
    // Brings a shorter block up to the height of its neighbour: orders 17 to 31 are 15 rows, and
    // with minRows 16 one empty row follows. A block that already has minRows or more is left as
    // it is.
    while (m_form.rowCount() < minRows)
        m_form.addEmptyRow();
    XCDriverLayout* harmonics =
        m_form.buildReferenceColumn(kColumnI, kValueCaptions[kColumnI], *m_harmonicHeaderStyle);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
    row->addOwnedLayout(m_form.buildLabelColumn(), 20);
    row->addOwnedLayout(harmonics, 80);
    XCDriverLayoutVertical* half = new XCDriverLayoutVertical(m_metrics);
    half->addGap(kAnalyserGap);
    half->addOwnedLayout(row, 100);
    half->addGap(kAnalyserGap);
    return half;
}

// Two equal parts, orders 1 to split and split + 1 to last; split 25 and last 50 give 1 to 25 and
// 26 to 50.
XCDriverLayout* XCSelectionAnalyserPages::buildHarmonicSplitSheet(int kind, int split, int last,
                                                                  int minRows) {
    return buildHarmonicPartsSheet(kind, {1, split + 1}, last, {50, 50}, minRows);
}

// Each part ends just before the next one begins, and the final part ends at last: firsts {1, 18,
// 35} with last 50 give 1 to 17, 18 to 34 and 35 to 50. The firsts must therefore rise, and widths
// needs an entry for each of them.
XCDriverLayout* XCSelectionAnalyserPages::buildHarmonicPartsSheet(int kind, const std::vector<int>& firsts,
                                                                  int last, const std::vector<int>& widths,
                                                                  int minRows) {
    std::vector<XCDriverLayout*> parts;
    for (size_t k = 0; k < firsts.size(); ++k) {
        const int end = k + 1 < firsts.size() ? firsts[k + 1] - 1 : last;
        XCDriverLayout* part = buildHarmonicHalf(kind, firsts[k], end, minRows);
        // The sheet is all or nothing. The parts built so far do not belong to a page yet, so they
        // are deleted here before null is returned; the page is created only after the last part
        // has succeeded.
        if (part == nullptr) {
            for (XCDriverLayout* built : parts)
                delete built;
            return nullptr;
        }
        parts.push_back(part);
    }
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kAnalyserHalfGap);
    for (size_t k = 0; k < parts.size(); ++k) {
        page->addOwnedLayout(parts[k], widths[k]);
        page->addGap(kAnalyserHalfGap);
    }
    return page;
}
