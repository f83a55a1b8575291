/*
 * Builds a captioned box of evenly spread rows, where check widgets select variable references by
 * cell, row, header or whole box. Data rows sort their references into numbered lists, and fill
 * later copies those lists into the header checks and the select-all check. The calls therefore
 * run in order: the rows, then fill, then finish, which moves the rows into the box. The static
 * builders at the end do the percentage arithmetic and use no form state.
 */
#include "selections/XCSelectionBoxForm.h"

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// listCount fixes the number of reference lists for good; every list index given later must lie in
// 0 to listCount - 1, as nothing checks it.
XCSelectionBoxForm::XCSelectionBoxForm(const XCDriverLayoutMetrics* metrics, int rowHeight, int listCount)
    : m_metrics(metrics), m_rowHeight(rowHeight), m_selectAll(XCSelectionChecks::selectAll()),
      m_selectAllPlaced(false), m_dataRows(0), m_lists(listCount) {
    setLabelFont(m_selectAll);
}

XCSelectionBoxForm::~XCSelectionBoxForm() {
    for (XCDriverLayout* row : m_rows)
        delete row;
    // Once placed, the select-all check belongs to its row and goes with it; deleting it here as
    // well would free it twice.
    if (!m_selectAllPlaced)
        delete m_selectAll;
}

void XCSelectionBoxForm::setLabelFont(XCDriverControl* widget) {
    XCSelectionDocument::setFont(widget, 6.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
}

XCDriverControlCheck* XCSelectionBoxForm::newHeader(int textId) {
    XCDriverControlCheck* check = XCSelectionChecks::headerTextId(textId);
    setLabelFont(check);
    return check;
}

XCDriverControlCheck* XCSelectionBoxForm::newHeaderText(const wchar_t* caption) {
    XCDriverControlCheck* check = XCSelectionChecks::header(caption);
    setLabelFont(check);
    return check;
}

// Call it at most once per form, since the one select-all widget can sit in only one row. It may
// be placed while still empty, because fill reaches it later through m_selectAll.
void XCSelectionBoxForm::addSelectAllRow() {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
    row->addGap(kSizeSymbol0);
    row->addGap(30);
    row->addGap(kSizeSymbol0);
    row->addControl(m_selectAll, 70, true);
    row->addGap(kSizeSymbol0);
    m_selectAllPlaced = true;
    m_rows.push_back(row);
}

// The gap of 30 stands where data rows have their label, so the inner layout lines up with their
// cells. A null inner layout, as from an empty header list, still leaves a row with a gap of 70.
void XCSelectionBoxForm::addAsHeader(XCDriverLayout* inner) {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
    row->addGap(kSizeSymbol0);
    row->addGap(30);
    row->addGap(kSizeSymbol0);
    if (inner != nullptr)
        row->addOwnedLayout(inner, 70);
    else
        row->addGap(70);
    row->addGap(kSizeSymbol0);
    m_rows.push_back(row);
}

void XCSelectionBoxForm::addHeaderRow(const std::vector<XCDriverControlCheck*>& headers) {
    std::vector<XCDriverControl*> cells(headers.begin(), headers.end());
    addAsHeader(buildCellsRow(m_metrics, m_rowHeight, cells, false));
}

void XCSelectionBoxForm::addHeaderLayout(XCDriverLayout* layout) {
    addAsHeader(layout);
}

bool XCSelectionBoxForm::addDataRow(int captionId, const wchar_t* extraCaption,
                                    const std::vector<XCWString>& cells, const std::vector<int>& lists) {
    // Cells not offered stay null here and become gaps, so the remaining cells keep their column.
    std::vector<XCDriverControl*> widgets(cells.size(), nullptr);
    std::vector<XCWString> rowReferences;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].isEmpty())
            continue;
        widgets[i] = XCSelectionChecks::cell(cells[i]);
        rowReferences.push_back(cells[i]);
        // lists must be at least as long as cells; it is indexed by the cell's position, not by
        // the count of offered cells.
        m_lists[lists[i]].push_back(cells[i]);
    }
    // Leaving before the label is created means a dropped row allocates no widget and leaves the
    // lists unchanged.
    if (rowReferences.empty())
        return false;
    XCDriverControlCheck* label = XCSelectionChecks::headerTextId(captionId);
    if (extraCaption != nullptr)
        label->addText(extraCaption);
    setLabelFont(label);
    XCSelectionChecks::addAll(label, rowReferences);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 30, true);
    row->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* cellsRow = buildCellsRow(m_metrics, m_rowHeight, widgets, true);
    if (cellsRow != nullptr)
        row->addOwnedLayout(cellsRow, 70);
    else
        row->addGap(70);
    row->addGap(kSizeSymbol0);
    m_rows.push_back(row);
    ++m_dataRows;
    return true;
}

// With toSelectAll false, a second header over the same lists can be filled without handing their
// references to the select-all check again. A null header feeds the select-all check alone.
void XCSelectionBoxForm::fill(XCDriverControlCheck* header, const std::vector<int>& lists, bool toSelectAll) {
    bool any = false;
    for (int list : lists) {
        for (const XCWString& reference : m_lists[list]) {
            if (header != nullptr)
                header->addVariable(reference.data());
            if (toSelectAll)
                m_selectAll->addVariable(reference.data());
            any = true;
        }
    }
    if (header != nullptr && !any)
        header->enabled = false;
}

// Only data rows count, so a form with just header or select-all rows gives null; its rows then
// stay in m_rows until the destructor deletes them.
XCDriverControlBox* XCSelectionBoxForm::finish(int captionId) {
    if (m_dataRows == 0)
        return nullptr;
    XCDriverControlBox* box = buildBoxColumn(m_metrics, m_rowHeight, captionId, m_rows);
    m_rows.clear();
    return box;
}

XCDriverLayoutHorizontal* XCSelectionBoxForm::buildCellsRow(const XCDriverLayoutMetrics* metrics,
                                                            int rowHeight,
                                                            const std::vector<XCDriverControl*>& cells,
                                                            bool centring) {
    if (cells.empty())
        return nullptr;
    const int n = static_cast<int>(cells.size());
    // Integer division leaves a rest that goes in front: 3 cells give a = 33 and a leading gap of
    // 1. Header and data rows with equal cell counts thus share the same columns.
    const int a = 100 / n;
    const int rest = 100 - n * a;
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    if (rest > 0)
        row->addGap(rest);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            row->addGap(kSizeSymbol1);
        if (cells[i] == nullptr) {
            row->addGap(a);
        } else if (centring) {
            XCDriverLayoutHorizontal* centre = new XCDriverLayoutHorizontal(metrics);
            centre->addGap(50);
            centre->addControl(cells[i], rowHeight, true);
            centre->addGap(50);
            row->addOwnedLayout(centre, a);
        } else {
            row->addControl(cells[i], a, true);
        }
    }
    return row;
}

// The gaps alone add up to 100, with the rows at rowHeight between them. For 7 rows, a = 14 and
// the rest 2 splits into b = 1 and c = 1: 1 + 7 + 6 * 14 + 7 + 1 = 100.
XCDriverControlBox* XCSelectionBoxForm::buildBoxColumn(const XCDriverLayoutMetrics* metrics, int rowHeight,
                                                       int captionId, std::vector<XCDriverLayout*>& rows) {
    if (rows.empty())
        return nullptr;
    const int n = static_cast<int>(rows.size());
    const int a = 100 / n;
    const int rest = 100 - n * a;
    const int b = rest / 2;
    const int c = rest - b;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (b > 0)
        column->addGap(b);
    column->addGap(a / 2);
    for (int i = 0; i < n; ++i) {
        column->addOwnedLayout(rows[i], rowHeight);
        if (i + 1 < n)
            column->addGap(a);
    }
    // The column owns the rows now; emptying the caller's vector keeps the form's destructor from
    // deleting them again.
    rows.clear();
    // Takes the odd unit that a / 2 dropped: for 3 rows, 16 above and 17 below, then c = 1.
    column->addGap(a - a / 2);
    if (c > 0)
        column->addGap(c);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = column;
    box->hide = false;
    XCSelectionDocument::addTextId(box, captionId);
    XCSelectionDocument::setFont(box, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                                 XCDriverControlFont::Center);
    return box;
}

// The given sizes apply only when both boxes exist; a lone box ignores its size and is centred as
// 20, 60, 20. The result is never null, so a caller can place it without checking.
XCDriverLayoutHorizontal* XCSelectionBoxForm::buildBoxPair(const XCDriverLayoutMetrics* metrics,
                                                           XCDriverControlBox* first, int firstSize,
                                                           XCDriverControlBox* second, int secondSize) {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    if (first != nullptr && second != nullptr) {
        row->addControl(first, firstSize, true);
        row->addGap(kSizeSymbol0);
        row->addControl(second, secondSize, true);
    } else if (first != nullptr || second != nullptr) {
        row->addGap(20);
        row->addControl(first != nullptr ? first : second, 60, true);
        row->addGap(20);
    } else {
        row->addGap(100);
    }
    row->addGap(kSizeSymbol0);
    return row;
}
