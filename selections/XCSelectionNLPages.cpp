/*
 * Builds selection pages in which the same magnitudes stand in an N column and an L column. A page
 * method clears the shared form, turns each table row or harmonic order into six cells through the
 * offer, and lets buildPage lay the collected rows out. The request must be set before a page is
 * built, because the offer judges each cell while its row is added.
 */
#include "selections/XCSelectionNLPages.h"

#include <vector>

#include "model/tables/VariableMnemonics.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// Index 0 is N and index 1 is L here, in the captions below and in kColumnN and kColumnL; the
// three must keep the same order.
const wchar_t* const kNLSuffixes[2] = {L"N", L"L"};
const int kNLColumnCaptions[2] = {35652, 35651};

} // namespace

const XCSelectionColumnStyle XCSelectionNLPages::kRowStyle = {
    3, {33, 34, 33, 0}, {33, 34, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, true, kSizeSymbol0, 0, 7u, false,
};

// The headers are 33, 33, 33 instead of 33, 34, 33: the 1 % set off before them fills the total up
// to 100.
const XCSelectionColumnStyle XCSelectionNLPages::kHarmonicHeaderStyle = {
    3, {33, 34, 33, 0}, {33, 33, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, false, kSizeSymbol0, 1, 7u, false,
};

// The form takes m_rowHeight, so that member has to stay declared before m_form.
XCSelectionNLPages::XCSelectionNLPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : m_metrics(metrics), m_rowHeight(XCSelectionDocument::rowHeight(metrics)),
      m_offer(driver, SelectionTypeSet()), m_form(metrics, m_rowHeight, 2, kRowStyle) {}

// An unoffered variable yields an empty string rather than no cell, so the cells after it keep
// their column and phase.
XCWString XCSelectionNLPages::offeredOf(const XCWString& mnemonic, const wchar_t* suffix) {
    const XCWString reference = m_offer.referenceOf(mnemonic, suffix);
    return m_offer.offers(reference) ? reference : XCWString();
}

bool XCSelectionNLPages::addVariableRow(const XCSelectionRowRecord& record) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    // Cells run column by column: index 3 * c + p, so phase L2 of column L is cell 4.
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 3; ++p)
            cells.push_back(offeredOf(buildVariableMnemonic(mnemonic, record.kind, 0, p, false, XCWString()),
                                      kNLSuffixes[c]));
    return m_form.addRow(record.texts, cells);
}

bool XCSelectionNLPages::addTotalRow(const XCSelectionRowRecord& record) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int c = 0; c < 2; ++c) {
        cells.push_back(offeredOf(buildVariableMnemonic(mnemonic, record.kind, 0, 3, false, XCWString()),
                                  kNLSuffixes[c]));
        // Two empty cells fill the places of L2 and L3; without them the L total would land in
        // cell 1 instead of cell 3.
        cells.push_back(XCWString());
        cells.push_back(XCWString());
    }
    return m_form.addRow(record.texts, cells);
}

bool XCSelectionNLPages::addHarmonicRow(const XCSelectionRowRecord& record) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 3; ++p)
            cells.push_back(offeredOf(
                buildHarmonicMnemonic(mnemonic, record.kind, record.order, p, XCWString()), kNLSuffixes[c]));
    return m_form.addRow(record.texts, cells);
}

XCDriverLayout* XCSelectionNLPages::buildReferenceColumn(int column) {
    return m_form.buildReferenceColumn(column, kNLColumnCaptions[column], kRowStyle);
}

XCDriverLayout* XCSelectionNLPages::buildHarmonicReferenceColumn(int column) {
    return m_form.buildReferenceColumn(column, kNLColumnCaptions[column], kHarmonicHeaderStyle);
}

XCDriverLayout* XCSelectionNLPages::buildPage(bool harmonic) {
    // Tested before anything is allocated, so the null return leaves no layout behind.
    if (!m_form.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(m_form.buildLabelColumn(), 34);
    for (int c = 0; c < 2; ++c) {
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(harmonic ? buildHarmonicReferenceColumn(c) : buildReferenceColumn(c), 33);
    }
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverLayout* XCSelectionNLPages::buildTablePage(const XCSelectionRowDef* table) {
    // buildPage leaves its rows in the form, so without this the previous page's rows would show
    // up again.
    m_form.clear();
    XCSelectionRowRecord record;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        if (row->kind == 4)
            addTotalRow(record);
        else
            addVariableRow(record);
    }
    return buildPage(false);
}

XCDriverLayout* XCSelectionNLPages::buildRowsPage(const XCSelectionRowDef* table) {
    m_form.clear();
    XCSelectionRowRecord record;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        addVariableRow(record);
    }
    return buildPage(false);
}

XCDriverLayout* XCSelectionNLPages::buildHarmonicCurrentPage() {
    m_form.clear();
    XCSelectionRowRecord record;
    for (int order = 1; order <= kHarmonicOrders; ++order) {
        if (order == 1) {
            record.refill(56, order, 816, nullptr);
        } else {
            record.refill(56, order, 564, nullptr);
            // The number goes into the text that refill has just made, so this must come before
            // the row is added.
            record.texts.back()->addIntegerParam(order);
        }
        addHarmonicRow(record);
    }
    return buildPage(true);
}
