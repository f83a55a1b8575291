#pragma once

#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControl.h"

class XCDriverControlBox;
class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCDriverLayoutVertical;

// How the rows and headers of a page of reference columns are drawn. The
// pages differ only in these values, so every such page is a table of them:
// the number of places per row (phases, or phases and the total), their
// widths, the captions and widths of the header checks, and the small
// variations of the header rows.
struct XCSelectionColumnStyle {
    enum : int { kMaxPlaces = 4 };

    int placeCount;
    // Widths (percent) of the cells of a data row.
    int placeWidths[kMaxPlaces];
    // Widths (percent) of the header checks of header row 2.
    int headerWidths[kMaxPlaces];
    const wchar_t* headerCaptions[kMaxPlaces];
    // The header checks carry the caption font.
    bool headerFont;
    // The gap between the row-height gap and the select-all check of header
    // row 1: the small gap (kSizeSymbol0) or the half gap (kSizeSymbol1).
    int selectAllSeparator;
    // A gap of this percent before the select-all check (which then takes
    // 100 - gap) and before the header checks; 0 for none.
    int headerLeadGap;
    // Bit p set: the row toggle holds the reference of place p.
    unsigned togglePlaces;
    // The row labels carry the caption font.
    bool labelFont;
    // A gap of this percent right after the toggle place, in the data rows
    // and in header row 2; 0 for none.
    int toggleGap = 0;
    // The rows and header rows have no toggle place: no row toggle, no gap
    // of row height and no gap after it.
    bool noTogglePlace = false;
    // A header check whose reference list is empty is left out, a gap of
    // its width in its place.
    bool headerOnlyWhenUsed = false;
    // The page builds the column even when none of its rows has a cell (it
    // then shows its headers only).
    bool alwaysBuilt = false;
    // The data rows alone have no toggle place: their cells follow the
    // leading gap and a separator; the headers keep theirs.
    bool rowsWithoutTogglePlace = false;
    // The reference column's box is hidden (its caption kept).
    bool hiddenBox = false;
    // Header row 2 has no header checks: a gap of row height stands in its
    // place.
    bool noHeaderChecks = false;
    // How a cell is made from its variable's offer outcome
    // (XCSelectionChecks::CellRule): by default only a selectable variable
    // gets a cell; the other rules also show an existing variable that is
    // not selectable, disabled. Only selectable references ever join a
    // toggle, a label or a header.
    int cellRule = 0;
    // Row toggles are made also when they hold nothing, and toggles, labels
    // and header checks that hold nothing are disabled.
    bool disabledWhenEmpty = false;
    // The rows and header rows are set off by the half gap (the font
    // height) instead of the small gap.
    bool narrowGaps = false;
    // The select-all and header checks carry the small (6.0) caption font.
    bool smallHeaderFont = false;
    // A column's line is made only when one of its variables is
    // selectable; variables that only exist show (by the cell rule) on the
    // lines that are made.
    bool lineNeedsSelectable = false;
    // Bit p set: place p is counted but not drawn. Its selectable
    // reference joins the row's toggle and label and the place's reference
    // list; the row has neither a cell nor a gap for it, and the header
    // row no check (a single-phase meter's L2, L3 and total).
    unsigned hiddenPlaces = 0;
    // Header row 1 has no select-all check: a gap of row height stands in
    // its place.
    bool noSelectAll = false;
};

// How a column stacks its lines below its headers. By default the headers
// and the lines stand in the middle: a gap of 50 % above the lines and one
// below. A top-aligned column has neither (0); other pages push the lines
// up (5 above, 95 below). A gap may follow the header rows, and a column
// may show its first header row alone.
struct XCSelectionColumnFrame {
    // The share above the first line and below the last (0: none).
    int topShare = 50;
    int bottomShare = 50;
    // A gap right after the header rows (0: none).
    int afterHeaders = 0;
    // The second header row (the place checks) is shown; without it the
    // label column keeps a single gap of row height for the headers.
    bool secondHeader = true;
};

// Pages of a label column beside reference columns: each row has a label
// holding the whole row and, per column, a row of cells with a row toggle;
// each column has a select-all check and one header check per place. The
// label column and every reference column list the same rows at the same
// heights, so a row lines up across the page.
//
// The form collects the rows of one page (addRow), then builds the label
// column and the reference columns, which take the rows over. clear()
// starts the next page and deletes whatever the last page did not use.
class XCSelectionColumnForm {
public:
    XCSelectionColumnForm(const XCDriverLayoutMetrics* metrics, int rowHeight, int columnCount,
                          const XCSelectionColumnStyle& rowStyle);
    ~XCSelectionColumnForm();
    XCSelectionColumnForm(const XCSelectionColumnForm&) = delete;
    XCSelectionColumnForm& operator=(const XCSelectionColumnForm&) = delete;

    void setImages(const XCSelectionCheckImages& images) { m_images = images; }
    void setRowStyle(const XCSelectionColumnStyle& style) { m_style = style; }
    // Fitted columns: the rows follow the headers without the 50 % gaps
    // around them, and each column's box takes its natural height, centred
    // between two gaps of 50 %.
    void setFitted(bool fitted) { m_fitted = fitted; }
    // The frame of the columns built from now on (not fitted ones).
    void setFrame(const XCSelectionColumnFrame& frame) { m_frame = frame; }
    const XCSelectionColumnFrame& frame() const { return m_frame; }
    // The height of the lines and header rows of rows added from now on.
    void setRowHeight(int rowHeight) { m_rowHeight = rowHeight; }

    // Empties the rows, labels and reference lists.
    void clear();

    // One row: cells holds columnCount x placeCount references, column by
    // column; an empty reference is a place that is not offered. A row with
    // no offered place is dropped (false). Otherwise each column with a
    // cell gets its row layout: [G, toggle or gap at row height, then per
    // place G and the cell or a gap of its width, G]; the label gets copies
    // of the caption and every reference, column by column; each reference
    // goes to the list of its column and place.
    bool addRow(const XCDriverControl::TextList& caption, const std::vector<XCWString>& cells);
    // The same with the offer outcome of every cell (XCSelectionOffer::
    // Outcome), for the styles whose cell rule shows variables that are not
    // selectable. A column gets its line when one of its variables exists,
    // or always with everyColumn; the row is kept when a column got one.
    bool addRow(const XCDriverControl::TextList& caption, const std::vector<XCWString>& cells,
                const std::vector<int>& outcomes, bool everyColumn);
    // An empty line: every column and the label column keep a gap of row
    // height in its place.
    void addEmptyRow();
    // A row whose cells the page lays out itself: the label only (copies
    // of the caption, then the references); the columns keep a gap of row
    // height in its place.
    void addLabelRow(const XCDriverControl::TextList& caption, const std::vector<XCWString>& references);
    // The cell of the reference, in rows added from now on until clear(),
    // also holds the further references (after the reference itself, its
    // id); the row's toggle, label and headers hold the reference only.
    void setCellVariables(const XCWString& reference, const std::vector<XCWString>& further);

    bool hasRows() const { return !m_labels.empty(); }
    bool columnHasRows(int column) const;
    int rowCount() const { return static_cast<int>(m_labels.size()); }
    std::vector<XCWString>& references(int column, int place);

    // vertical [H, gap row, H, gap row, 50, per row H and its label (a gap
    // of row height for an empty line), H, 50] in a hidden box captioned
    // "X", as vertical [G, box 100, G].
    XCDriverLayout* buildLabelColumn();
    // The column's select-all and header checks over its rows, in a shown
    // box with the caption text id (none for 0), as vertical [G, box 100,
    // G].
    XCDriverLayout* buildReferenceColumn(int column, int captionId,
                                         const XCSelectionColumnStyle& headerStyle);

private:
    // Header row 2: the header checks of the places (null: a gap of the
    // place's width) after the toggle place.
    XCDriverLayoutHorizontal* buildHeaderRow(const XCSelectionColumnStyle& headerStyle,
                                             const std::vector<XCDriverControlCheck*>& headers);
    XCDriverLayoutHorizontal* buildColumnRow(const XCWString* places, const int* outcomes, bool always,
                                             std::vector<XCWString>& list);
    int rowGap() const;
    void deleteRows();
    // The gaps of the frame above the first line and below the last.
    void addTopOfLines(XCDriverLayoutVertical* column) const;
    void addBottomOfLines(XCDriverLayoutVertical* column) const;
    // The box holding the column's layout, as the column (fitted or not).
    XCDriverLayout* placeColumn(XCDriverControlBox* box, XCDriverLayout* inner) const;
    // The label of a row: copies of the caption, then the references.
    XCDriverControlCheck* newLabel(const XCDriverControl::TextList& caption,
                                   const std::vector<XCWString>& references) const;
    XCDriverControlCheck* newCell(const XCWString& reference) const;

    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    int m_columnCount;
    XCSelectionColumnStyle m_style;
    bool m_fitted = false;
    XCSelectionColumnFrame m_frame;
    XCSelectionCheckImages m_images;
    // m_rows[c][r]: the row layout of column c, row r, or null.
    std::vector<std::vector<XCDriverLayoutHorizontal*>> m_rows;
    std::vector<XCDriverControlCheck*> m_labels;
    // m_references[c * kMaxPlaces + p].
    std::vector<std::vector<XCWString>> m_references;
    // The further references of a cell, by its reference.
    std::vector<std::pair<XCWString, std::vector<XCWString>>> m_cellVariables;
};
