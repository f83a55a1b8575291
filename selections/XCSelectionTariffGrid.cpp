#include "selections/XCSelectionTariffGrid.h"

#include <string>

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const int kGridOuterGap = kSizeSymbol0;
const int kGridLineGap = kSizeSymbol1;
const int kGridCellGap = kSizeSymbol8;

// "T" and the tariff.
XCWString tariffCaption(int tariff) {
    return XCWString(L"T") + XCWString(std::to_wstring(tariff).c_str());
}

// vertical [50, the header at row height, the gap after it when not 0,
// then per line a line gap and the line at row height, 50].
XCDriverLayoutVertical* gridLines(const XCDriverLayoutMetrics* metrics, int rowHeight, XCDriverLayout* head,
                                  const std::vector<XCDriverLayout*>& lines, int afterHeader = 0) {
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addOwnedLayout(head, rowHeight);
    if (afterHeader != 0)
        column->addGap(afterHeader);
    for (XCDriverLayout* line : lines) {
        column->addGap(kGridLineGap);
        column->addOwnedLayout(line, rowHeight);
    }
    column->addGap(50);
    return column;
}

} // namespace

XCSelectionTariffGrid::XCSelectionTariffGrid(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics,
                                             int rowHeight, int columnCount)
    : m_offer(offer), m_metrics(metrics), m_rowHeight(rowHeight), m_columnCount(columnCount),
      m_present(columnCount, false), m_references(columnCount) {}

XCSelectionTariffGrid::~XCSelectionTariffGrid() {
    for (Row& row : m_rows) {
        delete row.label;
        for (XCDriverLayoutHorizontal* cell : row.cells)
            delete cell;
    }
}

bool XCSelectionTariffGrid::addRow(const XCDriverControl::TextList& caption,
                                   const std::vector<XCWString>& mnemonics, int firstColumn) {
    Row row{XCSelectionChecks::multi(), std::vector<XCDriverLayoutHorizontal*>(m_columnCount, nullptr)};
    std::vector<XCWString> selectable;
    bool any = false;
    for (size_t k = 0; k < mnemonics.size(); ++k) {
        const int column = firstColumn + static_cast<int>(k);
        if (column >= m_columnCount)
            break;
        const XCWString reference = m_offer.referenceOf(mnemonics[k]);
        const int outcome = m_offer.test(reference);
        if (outcome == XCSelectionOffer::Missing) {
            if (m_style.passOverMissing)
                continue;
            break;
        }
        if (outcome != XCSelectionOffer::Selectable && !m_style.cellsForExisting)
            continue;
        XCDriverControlCheck* box =
            XCSelectionChecks::cellByRule(XCSelectionChecks::DisabledWithout, reference, outcome);
        XCDriverLayoutHorizontal* cell = new XCDriverLayoutHorizontal(m_metrics);
        cell->addGap(50);
        cell->addControl(box, m_rowHeight, true);
        cell->addGap(50);
        row.cells[column] = cell;
        any = true;
        if (outcome == XCSelectionOffer::Selectable) {
            selectable.push_back(reference);
            m_references[column].push_back(reference);
        }
    }
    if (!any) {
        delete row.label;
        return false;
    }
    for (const XCDriverControl::XCText* text : caption)
        row.label->addTextCopy(*text);
    XCSelectionChecks::addAll(row.label, selectable);
    row.label->enabled = !selectable.empty();
    for (int column = 0; column < m_columnCount; ++column)
        if (row.cells[column] != nullptr)
            m_present[column] = true;
    m_rows.push_back(row);
    return true;
}

std::vector<int> XCSelectionTariffGrid::presentColumns() const {
    std::vector<int> columns;
    for (int column = 0; column < m_columnCount; ++column)
        if (m_present[column])
            columns.push_back(column);
    return columns;
}

XCDriverControlCheck* XCSelectionTariffGrid::header(int column, int totalCaptionId) const {
    XCDriverControlCheck* check = column == 0 ? XCSelectionChecks::headerTextId(totalCaptionId)
                                              : XCSelectionChecks::header(tariffCaption(column).data());
    XCSelectionChecks::addAll(check, m_references[column]);
    check->enabled = !m_references[column].empty();
    return check;
}

XCDriverLayoutHorizontal* XCSelectionTariffGrid::takeCell(Row& row, int column) {
    XCDriverLayoutHorizontal* cell = row.cells[column];
    row.cells[column] = nullptr;
    return cell;
}

std::vector<int> XCSelectionTariffGrid::shownOrder() const {
    std::vector<int> order = presentColumns();
    if (order.empty())
        return order;
    // The first present column, or the total when present, moves last.
    const size_t last = m_style.firstColumnLast || m_present[0] ? 0 : order.size();
    if (last < order.size()) {
        const int column = order[last];
        order.erase(order.begin() + static_cast<long>(last));
        order.push_back(column);
    }
    return order;
}

XCDriverLayout* XCSelectionTariffGrid::buildTotalLastGrid(int totalCaptionId) {
    if (m_rows.empty())
        return nullptr;
    const std::vector<int> order = shownOrder();
    const int m = static_cast<int>(order.size());
    const int share = 80 / m;
    XCDriverLayoutHorizontal* head = new XCDriverLayoutHorizontal(m_metrics);
    if (m_style.headerLeadGap != 0)
        head->addGap(m_style.headerLeadGap);
    head->addGap(100 - m * share);
    for (int column : order) {
        head->addGap(kGridCellGap);
        head->addControl(header(column, totalCaptionId), share, true);
    }
    std::vector<XCDriverLayout*> lines;
    for (Row& row : m_rows) {
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(m_metrics);
        line->addControl(row.label, 100 - m * share, true);
        row.label = nullptr;
        for (int column : order) {
            line->addGap(kGridCellGap);
            if (XCDriverLayoutHorizontal* cell = takeCell(row, column))
                line->addOwnedLayout(cell, share);
            else
                line->addGap(share);
        }
        lines.push_back(line);
    }
    m_rows.clear();
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(m_metrics);
    page->addGap(kGridOuterGap);
    page->addOwnedLayout(gridLines(m_metrics, m_rowHeight, head, lines, m_style.afterHeader), 100);
    page->addGap(kGridOuterGap);
    return page;
}

XCDriverLayout* XCSelectionTariffGrid::buildTariffBlock(int captionId) {
    if (m_rows.empty())
        return nullptr;
    const std::vector<int> order = presentColumns();
    const XCSelectionDocument::Split split = XCSelectionDocument::spreadSplit(static_cast<int>(order.size()));
    // [half gap, the places by the spread split with a cell gap between
    // neighbours, half gap].
    auto spread = [&](const std::vector<XCDriverControl*>& controls, std::vector<XCDriverLayout*> layouts) {
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(m_metrics);
        line->addGap(kGridLineGap);
        for (size_t k = 0; k < order.size(); ++k) {
            if (k > 0)
                line->addGap(kGridCellGap);
            if (!controls.empty())
                line->addControl(controls[k], split.shares[k], true);
            else if (layouts[k] != nullptr)
                line->addOwnedLayout(layouts[k], split.shares[k]);
            else
                line->addGap(split.shares[k]);
        }
        line->addGap(kGridLineGap);
        return line;
    };
    std::vector<XCDriverControl*> headers;
    for (int column : order)
        headers.push_back(header(column, 0));
    XCDriverLayoutHorizontal* head = spread(headers, {});
    // The labels, level with the lines beside them.
    XCDriverLayoutVertical* labels = new XCDriverLayoutVertical(m_metrics);
    labels->addGap(50);
    labels->addGap(m_rowHeight);
    std::vector<XCDriverLayout*> lines;
    for (Row& row : m_rows) {
        labels->addGap(kGridLineGap);
        labels->addControl(row.label, m_rowHeight, true);
        row.label = nullptr;
        std::vector<XCDriverLayout*> cells;
        for (int column : order)
            cells.push_back(takeCell(row, column));
        lines.push_back(spread({}, cells));
    }
    m_rows.clear();
    labels->addGap(50);
    XCDriverControlBox* left = new XCDriverControlBox();
    left->hide = true;
    left->addText(L"X");
    left->layout = labels;
    XCDriverControlBox* right = new XCDriverControlBox();
    right->hide = false;
    XCSelectionDocument::addTextId(right, captionId);
    right->layout = gridLines(m_metrics, m_rowHeight, head, lines);
    XCDriverLayoutHorizontal* block = new XCDriverLayoutHorizontal(m_metrics);
    block->addGap(kGridLineGap);
    block->addControl(left, 30, true);
    block->addControl(right, 70, true);
    block->addGap(kGridLineGap);
    return block;
}
