/*
 * Builds the columns of a selection table in two phases. First addRow, addLabelRow and addEmptyRow
 * collect lines, storing one entry per column and one label for each line, so that the same index
 * means the same line everywhere. Then buildLabelColumn and buildReferenceColumn hand those parts
 * over to layouts, with header checks filled from the references gathered on the way. Add all rows
 * before building the columns; whatever has not been handed over by then is deleted with the form.
 */
#include "selections/XCSelectionColumnForm.h"

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const int kColumnGap = kSizeSymbol0;
const int kColumnHalfGap = kSizeSymbol1;

// vertical [G, box 100, G] around a box holding the layout.
XCDriverLayout* columnInBox(const XCDriverLayoutMetrics* metrics, XCDriverControlBox* box,
                            XCDriverLayout* inner) {
    box->layout = inner;
    XCDriverLayoutVertical* outer = new XCDriverLayoutVertical(metrics);
    outer->addGap(kColumnGap);
    outer->addControl(box, 100, true);
    outer->addGap(kColumnGap);
    return outer;
}

} // namespace

// The reference lists are laid out for kMaxPlaces places per column, whatever the style's
// placeCount, so a style must not use more places than that.
XCSelectionColumnForm::XCSelectionColumnForm(const XCDriverLayoutMetrics* metrics, int rowHeight,
                                             int columnCount, const XCSelectionColumnStyle& rowStyle)
    : m_metrics(metrics), m_rowHeight(rowHeight), m_columnCount(columnCount), m_style(rowStyle),
      m_rows(columnCount),
      m_references(static_cast<size_t>(columnCount) * XCSelectionColumnStyle::kMaxPlaces) {}

XCSelectionColumnForm::~XCSelectionColumnForm() {
    deleteRows();
}

// Frees just the parts that the form still owns. The build methods null or clear the pointers they
// hand over, and deleting the null entries of missing rows does nothing.
void XCSelectionColumnForm::deleteRows() {
    for (auto& column : m_rows) {
        for (XCDriverLayoutHorizontal* row : column)
            delete row;
        column.clear();
    }
    for (XCDriverControlCheck* label : m_labels)
        delete label;
    m_labels.clear();
}

// Empties the reference lists in place, so their number still fits the column count and the form
// can be filled again with the same style.
void XCSelectionColumnForm::clear() {
    deleteRows();
    for (auto& list : m_references)
        list.clear();
    m_cellVariables.clear();
}

void XCSelectionColumnForm::setCellVariables(const XCWString& reference,
                                             const std::vector<XCWString>& further) {
    // Must be called before the row that shows the reference is added, because addRow creates the
    // cells at once and does not look back at them.
    m_cellVariables.emplace_back(reference, further);
}

XCDriverControlCheck* XCSelectionColumnForm::newCell(const XCWString& reference) const {
    XCDriverControlCheck* cell = XCSelectionChecks::cell(reference);
    // The search does not stop at the first match, so several entries for one reference all add
    // their variables to the cell.
    for (const auto& entry : m_cellVariables)
        if (entry.first == reference)
            for (const XCWString& further : entry.second)
                cell->addVariable(further.data());
    return cell;
}

bool XCSelectionColumnForm::columnHasRows(int column) const {
    // Null entries are lines that this column lacks. buildReferenceColumn also nulls the rows it
    // takes, so ask this question before building the column.
    for (const XCDriverLayoutHorizontal* row : m_rows[column])
        if (row != nullptr)
            return true;
    return false;
}

std::vector<XCWString>& XCSelectionColumnForm::references(int column, int place) {
    // The lists of one column lie side by side: place 2 of column 1 is at kMaxPlaces + 2. Neither
    // index is checked.
    return m_references[static_cast<size_t>(column) * XCSelectionColumnStyle::kMaxPlaces + place];
}

int XCSelectionColumnForm::rowGap() const {
    return m_style.narrowGaps ? kColumnHalfGap : kColumnGap;
}

// Works in two passes: the first decides whether the line exists and collects its selectable
// references, the second builds the controls. The list must come in empty, because the test for
// lineNeedsSelectable looks at its size.
XCDriverLayoutHorizontal* XCSelectionColumnForm::buildColumnRow(const XCWString* places, const int* outcomes,
                                                                bool always, std::vector<XCWString>& list) {
    std::vector<XCWString> toggled;
    bool exists = false;
    for (int p = 0; p < m_style.placeCount; ++p) {
        // By the default rule a variable that is not selectable is not shown.
        if (places[p].isEmpty() || outcomes[p] == XCSelectionOffer::Missing ||
            (outcomes[p] != XCSelectionOffer::Selectable &&
             m_style.cellRule == XCSelectionChecks::OnlySelectable))
            continue;
        // Set before the test for selectable, so under the two disabled rules a line with nothing
        // but disabled cells still exists.
        exists = true;
        if (outcomes[p] != XCSelectionOffer::Selectable)
            continue;
        list.push_back(places[p]);
        // Bit p of togglePlaces stands for place p: 0x5 puts places 0 and 2 under the row toggle.
        // The other selectable places still go into the list, and so into the row label.
        if (m_style.togglePlaces & (1u << p))
            toggled.push_back(places[p]);
    }
    if (m_style.lineNeedsSelectable && list.empty())
        exists = false;
    // With always set, a column without variables still gets a row of gaps; otherwise null tells
    // addRow that the line is missing here.
    if (!exists && !always)
        return nullptr;
    const int gap = rowGap();
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(m_metrics);
    row->addGap(gap);
    if (!m_style.noTogglePlace && !m_style.rowsWithoutTogglePlace) {
        // With nothing to toggle, the place is kept either as a gap of the same width or, under
        // disabledWhenEmpty, as a disabled toggle. Both keep the cells in line with the other
        // rows.
        if (toggled.empty() && !m_style.disabledWhenEmpty) {
            row->addGap(m_rowHeight);
        } else {
            XCDriverControlCheck* toggle = XCSelectionChecks::rowToggle(toggled, m_images);
            toggle->enabled = !toggled.empty();
            row->addControl(toggle, m_rowHeight, true);
        }
        if (m_style.toggleGap > 0)
            row->addGap(m_style.toggleGap);
    }
    for (int p = 0; p < m_style.placeCount; ++p) {
        // A hidden place takes no width and no gap. The first pass does not look at this mask, so
        // a selectable reference in a hidden place still reaches the row label and, if its bit is
        // set, the toggle.
        if (m_style.hiddenPlaces & (1u << p))
            continue;
        // Without a toggle place the row's opening gap already stands before place 0, so a second
        // one is left out.
        if (p > 0 || !m_style.noTogglePlace)
            row->addGap(gap);
        XCDriverControlCheck* cell = nullptr;
        if (!places[p].isEmpty()) {
            // Selectable cells go through newCell to receive their further variables; cellByRule
            // adds just the reference itself.
            if (outcomes[p] == XCSelectionOffer::Selectable)
                cell = newCell(places[p]);
            else
                cell = XCSelectionChecks::cellByRule(
                    static_cast<XCSelectionChecks::CellRule>(m_style.cellRule), places[p], outcomes[p]);
        }
        // A place without a cell keeps its width, so the places after it stay under their headers.
        if (cell == nullptr)
            row->addGap(m_style.placeWidths[p]);
        else
            row->addControl(cell, m_style.placeWidths[p], true);
    }
    row->addGap(gap);
    return row;
}

bool XCSelectionColumnForm::addRow(const XCDriverControl::TextList& caption,
                                   const std::vector<XCWString>& cells) {
    std::vector<int> outcomes;
    // An empty string marks a place without a variable, and every other cell counts as selectable.
    for (const XCWString& cell : cells)
        outcomes.push_back(cell.isEmpty() ? XCSelectionOffer::Missing : XCSelectionOffer::Selectable);
    return addRow(caption, cells, outcomes, false);
}

bool XCSelectionColumnForm::addRow(const XCDriverControl::TextList& caption,
                                   const std::vector<XCWString>& cells, const std::vector<int>& outcomes,
                                   bool everyColumn) {
    // The rows stay local until it is known that at least one column has the line. When none has,
    // all the pointers are null, so returning false leaks nothing and leaves the form unchanged.
    std::vector<XCDriverLayoutHorizontal*> rows(m_columnCount, nullptr);
    std::vector<XCWString> rowReferences;
    bool any = false;
    for (int c = 0; c < m_columnCount; ++c) {
        // The cells of all columns lie one after another: with 3 places per column, column 1 uses
        // cells 3 to 5.
        const size_t first = static_cast<size_t>(c) * m_style.placeCount;
        // When the lists are too short for a whole column, that column and those after it have no
        // row on this line. The test also keeps the reads below within both lists.
        if (first + m_style.placeCount > cells.size() || first + m_style.placeCount > outcomes.size())
            break;
        std::vector<XCWString> list;
        rows[c] = buildColumnRow(&cells[first], &outcomes[first], everyColumn, list);
        if (rows[c] == nullptr)
            continue;
        any = true;
        // Filed by column and place for the header checks, while the row label gets the references
        // of all columns together.
        for (int p = 0; p < m_style.placeCount; ++p)
            if (!cells[first + p].isEmpty() && outcomes[first + p] == XCSelectionOffer::Selectable)
                references(c, p).push_back(cells[first + p]);
        rowReferences.insert(rowReferences.end(), list.begin(), list.end());
    }
    if (!any)
        return false;
    XCDriverControlCheck* label = newLabel(caption, rowReferences);
    if (m_style.disabledWhenEmpty)
        label->enabled = !rowReferences.empty();
    // Null rows are stored too. Leaving them out would shift the later lines of that column
    // against the labels.
    for (int c = 0; c < m_columnCount; ++c)
        m_rows[c].push_back(rows[c]);
    m_labels.push_back(label);
    return true;
}

XCDriverControlCheck* XCSelectionColumnForm::newLabel(const XCDriverControl::TextList& caption,
                                                      const std::vector<XCWString>& references) const {
    XCDriverControlCheck* label = XCSelectionChecks::multi();
    for (const XCDriverControl::XCText* text : caption)
        label->addTextCopy(*text);
    if (m_style.labelFont)
        XCSelectionDocument::setFont(label, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                     XCDriverControlFont::Center);
    XCSelectionChecks::addAll(label, references);
    return label;
}

void XCSelectionColumnForm::addLabelRow(const XCDriverControl::TextList& caption,
                                        const std::vector<XCWString>& references) {
    // The line has a label but no cells. Its references go to the label alone and not into the
    // column lists, so header checks and select-all do not gain them.
    for (auto& column : m_rows)
        column.push_back(nullptr);
    m_labels.push_back(newLabel(caption, references));
}

void XCSelectionColumnForm::addEmptyRow() {
    for (auto& column : m_rows)
        column.push_back(nullptr);
    // A null label keeps the count equal to that of the rows and is drawn as a gap of the row
    // height.
    m_labels.push_back(nullptr);
}

XCDriverLayout* XCSelectionColumnForm::placeColumn(XCDriverControlBox* box, XCDriverLayout* inner) const {
    if (!m_fitted)
        return columnInBox(m_metrics, box, inner);
    // The layout must be in the box before its size is asked for below, because that size is used
    // as the box's height. The two gaps of 50 then share the remaining height equally, which
    // centres the box.
    box->layout = inner;
    XCDriverLayoutVertical* outer = new XCDriverLayoutVertical(m_metrics);
    outer->addGap(kColumnGap);
    outer->addGap(50);
    outer->addControl(box, box->getLayoutSize().second, true);
    outer->addGap(50);
    outer->addGap(kColumnGap);
    return outer;
}

void XCSelectionColumnForm::addTopOfLines(XCDriverLayoutVertical* column) const {
    if (m_frame.afterHeaders != 0)
        column->addGap(m_frame.afterHeaders);
    // The top and bottom shares apply only when the box fills the height; a fitted box gets its
    // spare space outside, from placeColumn.
    if (!m_fitted && m_frame.topShare > 0)
        column->addGap(m_frame.topShare);
}

void XCSelectionColumnForm::addBottomOfLines(XCDriverLayoutVertical* column) const {
    if (!m_fitted && m_frame.bottomShare > 0)
        column->addGap(m_frame.bottomShare);
}

XCDriverLayout* XCSelectionColumnForm::buildLabelColumn() {
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
    column->addGap(kColumnHalfGap);
    // Stands level with the select-all line of the reference columns. The heights and gaps in this
    // method must match those in buildReferenceColumn, or the labels drift away from their rows.
    column->addGap(m_rowHeight);
    if (m_frame.secondHeader) {
        column->addGap(kColumnHalfGap);
        column->addGap(m_rowHeight);
    }
    addTopOfLines(column);
    for (XCDriverControlCheck* label : m_labels) {
        column->addGap(kColumnHalfGap);
        if (label == nullptr)
            column->addGap(m_rowHeight);
        else
            column->addControl(label, m_rowHeight, true);
    }
    // The labels now belong to the layout, and clearing the list keeps deleteRows from deleting
    // them again. A second call would build a column without labels.
    m_labels.clear();
    column->addGap(kColumnHalfGap);
    addBottomOfLines(column);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = true;
    box->addText(L"X");
    return placeColumn(box, column);
}

// Reads the reference lists as they stand, so a row added later would be missing from the header
// checks. The header style is passed separately from the row style, and its places and gaps have
// to agree with the rows for the two to line up.
XCDriverLayout* XCSelectionColumnForm::buildReferenceColumn(int columnIndex, int captionId,
                                                            const XCSelectionColumnStyle& headerStyle) {
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    const double headerFontSize = headerStyle.smallHeaderFont ? 6.0 : 8.0;
    if (headerStyle.smallHeaderFont)
        XCSelectionDocument::setFont(all, headerFontSize, XCDriverControlFont::Normal,
                                     XCDriverControlFont::Center, XCDriverControlFont::Center);
    bool anyReference = false;
    std::vector<XCDriverControlCheck*> headers;
    for (int p = 0; p < headerStyle.placeCount; ++p) {
        anyReference = anyReference || !references(columnIndex, p).empty();
        if (headerStyle.noHeaderChecks) {
            // Without header checks the select-all takes the references of every place directly,
            // hidden ones included, and the headers list stays empty.
            XCSelectionChecks::addAll(all, references(columnIndex, p));
            continue;
        }
        if (headerStyle.hiddenPlaces & (1u << p)) {
            // A null entry keeps the list indexed by place, as buildHeaderRow expects. The place's
            // references are also skipped for the select-all.
            headers.push_back(nullptr);
            continue;
        }
        if (headerStyle.headerOnlyWhenUsed && references(columnIndex, p).empty()) {
            headers.push_back(nullptr);
            continue;
        }
        XCDriverControlCheck* header = XCSelectionChecks::header(headerStyle.headerCaptions[p]);
        if (headerStyle.headerFont)
            XCSelectionDocument::setFont(header, headerFontSize, XCDriverControlFont::Normal,
                                         XCDriverControlFont::Center, XCDriverControlFont::Center);
        if (headerStyle.disabledWhenEmpty)
            header->enabled = !references(columnIndex, p).empty();
        XCSelectionChecks::addAll(header, references(columnIndex, p));
        // The select-all is filled place by place, so its variables follow the order of the
        // headers and not that of the rows.
        XCSelectionChecks::addAll(all, references(columnIndex, p));
        headers.push_back(header);
    }
    if (headerStyle.disabledWhenEmpty)
        all->enabled = anyReference;
    const int lead = headerStyle.headerLeadGap;
    const int gap = headerStyle.narrowGaps ? kColumnHalfGap : kColumnGap;
    XCDriverLayoutHorizontal* first = nullptr;
    if (headerStyle.noSelectAll) {
        // The check was created and filled before this choice, so it has to be freed here. The
        // line's height is still kept as a gap further down.
        delete all;
    } else {
        first = new XCDriverLayoutHorizontal(m_metrics);
        first->addGap(gap);
        if (!headerStyle.noTogglePlace) {
            // Leaves the width of the row toggles free, so that the select-all starts over the
            // cells.
            first->addGap(m_rowHeight);
            first->addGap(headerStyle.selectAllSeparator);
        }
        if (lead > 0)
            first->addGap(lead);
        // The lead is taken out of the check's share: a lead of 20 leaves 80, and together they
        // make 100.
        first->addControl(all, 100 - lead, true);
        first->addGap(gap);
    }
    XCDriverLayoutHorizontal* second = nullptr;
    // buildHeaderRow takes the header checks over. When there is no second header line they have
    // no owner, so they are deleted here, null entries included.
    if (!headerStyle.noHeaderChecks && m_frame.secondHeader)
        second = buildHeaderRow(headerStyle, headers);
    else
        for (XCDriverControlCheck* header : headers)
            delete header;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(m_metrics);
    column->addGap(kColumnHalfGap);
    if (first != nullptr)
        column->addOwnedLayout(first, m_rowHeight);
    else
        column->addGap(m_rowHeight);
    if (m_frame.secondHeader) {
        column->addGap(kColumnHalfGap);
        if (second != nullptr)
            column->addOwnedLayout(second, m_rowHeight);
        else
            column->addGap(m_rowHeight);
    }
    addTopOfLines(column);
    for (XCDriverLayoutHorizontal*& row : m_rows[columnIndex]) {
        column->addGap(kColumnHalfGap);
        if (row == nullptr)
            column->addGap(m_rowHeight);
        else
            column->addOwnedLayout(row, m_rowHeight);
        // The layout owns the row now, and nulling the entry prevents a second delete. The entry
        // itself stays, so the line count does not change.
        row = nullptr;
    }
    column->addGap(kColumnHalfGap);
    addBottomOfLines(column);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = headerStyle.hiddenBox;
    // A caption id of 0 or less leaves the box without a caption.
    if (captionId > 0)
        XCSelectionDocument::addTextId(box, captionId);
    return placeColumn(box, column);
}

// Needs one entry per place in headers, null where there is no check. The order of gaps repeats
// that of buildColumnRow, so each header stands over its cells when both styles use the same
// widths.
XCDriverLayoutHorizontal*
XCSelectionColumnForm::buildHeaderRow(const XCSelectionColumnStyle& headerStyle,
                                      const std::vector<XCDriverControlCheck*>& headers) {
    const int lead = headerStyle.headerLeadGap;
    const int gap = headerStyle.narrowGaps ? kColumnHalfGap : kColumnGap;
    XCDriverLayoutHorizontal* second = new XCDriverLayoutHorizontal(m_metrics);
    second->addGap(gap);
    if (!headerStyle.noTogglePlace) {
        second->addGap(m_rowHeight);
        if (headerStyle.toggleGap > 0)
            second->addGap(headerStyle.toggleGap);
        second->addGap(gap);
    }
    if (lead > 0)
        second->addGap(lead);
    for (int p = 0; p < headerStyle.placeCount; ++p) {
        // Skipped without looking at the entry, which is null because buildReferenceColumn makes
        // no check for a hidden place.
        if (headerStyle.hiddenPlaces & (1u << p))
            continue;
        if (headers[p] == nullptr)
            second->addGap(headerStyle.headerWidths[p]);
        else
            second->addControl(headers[p], headerStyle.headerWidths[p], true);
        // Here the gap follows each place, while the rows put it in front; the gap after the last
        // place therefore also closes the line.
        second->addGap(gap);
    }
    return second;
}
