#include "selections/XCSelectionRegulatorPages.h"

#include <string>

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const int kRegulatorGroupCaptions[XCSelectionRegulatorPages::kMaxGroups] = {138, 184, 185};
// The gap between an energy caption and its cell: a size code of its own.
const int kRegulatorEnergyGap = kSizeSymbol0 - 8;
const int kRegulatorPlaces = 4;
const int kRegulatorHarmonicPlaces = 3;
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

} // namespace

XCSelectionRegulatorPages::XCSelectionRegulatorPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : m_metrics(metrics), m_rowHeight(XCSelectionDocument::rowHeight(metrics)),
      m_offer(driver, SelectionTypeSet()), m_groups(metrics, m_rowHeight, kMaxGroups, kRegulatorGroupStyle),
      m_harmonics(metrics, m_rowHeight, 1, kRegulatorHarmonicStyle),
      m_capacitors(metrics, m_rowHeight, 1, kRegulatorCapacitorStyle) {}

void XCSelectionRegulatorPages::setImages(const XCSelectionCheckImages& images) {
    m_images = images;
    m_groups.setImages(images);
    m_harmonics.setImages(images);
    m_capacitors.setImages(images);
}

XCWString XCSelectionRegulatorPages::offered(const XCWString& mnemonic) {
    const XCWString reference = m_offer.referenceOf(mnemonic);
    return m_offer.offers(reference) ? reference : XCWString();
}

bool XCSelectionRegulatorPages::addPhaseRow(const XCSelectionRowRecord& record, int groups) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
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
        cells.resize(cells.size() + kRegulatorPlaces - 1);
    }
    return m_groups.addRow(record.texts, cells);
}

XCDriverLayout* XCSelectionRegulatorPages::buildGroupsPage(const XCSelectionRowDef* table, int groups,
                                                           int labelWidth, int groupWidth) {
    m_groups.clear();
    XCSelectionRowRecord record;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        if (row->kind == kFrequencyKind)
            addFrequencyRow(record, groups);
        else
            addPhaseRow(record, groups);
    }
    if (!m_groups.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kSizeSymbol0);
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
        name->enabled = false;
        XCDriverControlCheck* cell;
        if (m_offer.offers(reference)) {
            cell = XCSelectionChecks::cell(reference);
            name->addVariable(reference.data());
            name->enabled = true;
            offeredList.push_back(reference);
        } else {
            cell = new XCDriverControlCheck();
            cell->enabled = false;
        }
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
    if (rows.empty())
        return nullptr;
    XCDriverControlCheck* all = XCSelectionChecks::headerTextId(32312);
    XCSelectionChecks::addAll(all, offeredList);
    all->enabled = !offeredList.empty();
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(m_metrics);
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

XCDriverLayout* XCSelectionRegulatorPages::buildHarmonicHalf(int magnitude, int first, int last,
                                                             bool blankRow, XCDriverLayout*& harmonics) {
    m_harmonics.clear();
    XCSelectionRowRecord record;
    for (int order = first; order <= last; ++order) {
        if (order == 1) {
            record.refill(magnitude, order, 816, nullptr);
        } else {
            record.refill(magnitude, order, 564, nullptr);
            record.texts.back()->addIntegerParam(order);
        }
        addHarmonicRow(record);
    }
    harmonics = nullptr;
    if (!m_harmonics.hasRows())
        return nullptr;
    if (blankRow)
        m_harmonics.addEmptyRow();
    XCDriverLayout* names = m_harmonics.buildLabelColumn();
    harmonics = m_harmonics.buildReferenceColumn(0, kRegulatorGroupCaptions[0], kRegulatorHarmonicStyle);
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
    if (leftNames == nullptr || rightNames == nullptr) {
        page->addGap(25);
        page->addGap(kSizeSymbol0);
    }
    for (XCDriverLayout* names : {leftNames, rightNames}) {
        if (names == nullptr)
            continue;
        page->addOwnedLayout(names, 25);
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(names == leftNames ? leftHarmonics : rightHarmonics, 25);
        page->addGap(kSizeSymbol0);
    }
    if (leftNames == nullptr || rightNames == nullptr) {
        page->addGap(25);
        page->addGap(kSizeSymbol0);
    }
    return page;
}

XCDriverLayout* XCSelectionRegulatorPages::buildHarmonicSetsPage(const XCSelectionHarmonicSetRow* sets,
                                                                 int count) {
    return XCSelectionHarmonicSetsPage::build(m_offer, m_metrics, sets, count);
}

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
