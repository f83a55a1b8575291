#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverControl;
class XCDriverControlBox;
class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;

// A box of evenly spread rows: a select-all row, optional header rows, and
// data rows of a label at 30 % beside a row of cells at 70 %. Each cell's
// reference goes to one of the box's reference lists; after the data rows
// the model hands the lists to its header checks (fill), and finish() puts
// the rows into a shown box, or gives null when no data row was offered.
//
// The form owns the rows and header checks until finish() hands them to the
// box; a box that is never finished deletes them.
class XCSelectionBoxForm {
public:
    XCSelectionBoxForm(const XCDriverLayoutMetrics* metrics, int rowHeight, int listCount);
    ~XCSelectionBoxForm();
    XCSelectionBoxForm(const XCSelectionBoxForm&) = delete;
    XCSelectionBoxForm& operator=(const XCSelectionBoxForm&) = delete;

    // The select-all check (caption 183, the 6.0 font) of this box.
    XCDriverControlCheck* selectAll() const { return m_selectAll; }
    // A header multi-check with the 6.0 font; captioned by a text id or a
    // literal text.
    static XCDriverControlCheck* newHeader(int textId);
    static XCDriverControlCheck* newHeaderText(const wchar_t* caption);
    static void setLabelFont(XCDriverControl* widget);

    // [G, 30, G, select-all 70, G].
    void addSelectAllRow();
    // [G, 30, G, cells row of the headers without centring 70, G].
    void addHeaderRow(const std::vector<XCDriverControlCheck*>& headers);
    // [G, 30, G, the layout 70, G]: a header row of the model's own making.
    void addHeaderLayout(XCDriverLayout* layout);

    // A data row: cells[i] is the offered reference of cell i (empty: not
    // offered) and lists[i] the reference list it joins. A row without an
    // offered cell is dropped (false). The label carries the caption text
    // id, the extra caption when not null and every reference of the row.
    bool addDataRow(int captionId, const wchar_t* extraCaption, const std::vector<XCWString>& cells,
                    const std::vector<int>& lists);

    std::vector<XCWString>& references(int list) { return m_lists[list]; }
    bool hasDataRows() const { return m_dataRows > 0; }

    // Adds every reference of the lists to the header (when not null) and,
    // with toSelectAll, to the select-all check; a header that received none
    // is disabled.
    void fill(XCDriverControlCheck* header, const std::vector<int>& lists, bool toSelectAll = true);

    // Null, deleting the rows, when no data row was recorded; else the rows
    // spread by buildBoxColumn in a box captioned by the text id.
    XCDriverControlBox* finish(int captionId);

    // Cells spread over 100 %: a rest gap first, a half gap between cells,
    // a gap for a null cell; centred cells sit at row height between two
    // gaps of 50 %. Null for an empty list.
    static XCDriverLayoutHorizontal* buildCellsRow(const XCDriverLayoutMetrics* metrics, int rowHeight,
                                                   const std::vector<XCDriverControl*>& cells, bool centring);
    // Rows spread evenly over the height, in a shown box with the caption
    // text id and the 8.0 left-aligned font. Null for no rows.
    static XCDriverControlBox* buildBoxColumn(const XCDriverLayoutMetrics* metrics, int rowHeight,
                                              int captionId, std::vector<XCDriverLayout*>& rows);

    // Two boxes side by side: [G, first, G, second, G] with their shares;
    // one box alone between gaps of 20 % at 60 %; neither: a gap of 100 %.
    static XCDriverLayoutHorizontal* buildBoxPair(const XCDriverLayoutMetrics* metrics,
                                                  XCDriverControlBox* first, int firstSize,
                                                  XCDriverControlBox* second, int secondSize);

private:
    void addAsHeader(XCDriverLayout* inner);

    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    XCDriverControlCheck* m_selectAll;
    bool m_selectAllPlaced;
    std::vector<XCDriverLayout*> m_rows;
    int m_dataRows;
    std::vector<std::vector<XCWString>> m_lists;
};
