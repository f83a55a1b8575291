#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControl.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCDriverLayoutVertical;
class XmlDocument;
class XmlNode;

// One row of a small meter's present/maximum/minimum table: {magnitude
// code, caption text id, extra caption (null: none, "": an empty piece),
// one-value row}. A one-value row offers the magnitude's own variable
// ("AE") in the present column only; the others offer the present value,
// the maximum and the minimum ("VI", "VMX", "VMN"). A table ends at the
// first negative kind.
struct XCSelectionSmallMeterRowDef {
    int32_t kind;
    int32_t captionId;
    const wchar_t* extraCaption;
    bool oneValue;
};

// One row of a small meter whose columns hold variables of their own
// kinds: {kind per value column (-1: none), caption text id, extra caption
// or null, number (-1: none)}. A table ends at a negative first kind.
template <int Columns> struct XCSelectionSmallMeterColumnsRowDef {
    int32_t kinds[Columns];
    int32_t captionId;
    const wchar_t* extraCaption;
    int32_t index;
};

// One row of a small maximum/minimum table: {magnitude code, caption text
// id, -1}; ends at the first negative kind.
struct XCSelectionSmallMaxMinRowDef {
    int32_t kind;
    int32_t captionId;
    int32_t reserved;
};

// The page of the small meters: no tab and no check images, a column of
// row labels beside value columns, each value column a captioned box with a
// select-all check at its top and one cell per row. Every column stacks the
// same items at the same heights, so row i lines up across the page; a row
// that is not offered leaves no trace, the rows below close up.
//
// A creator adds its rows (one reference per value column, empty where the
// row has no cell), then builds the label column and the value columns,
// which take the rows over, and lays them side by side.
class XCSelectionSmallMeterPage {
public:
    // How a column stacks its head and rows (fh: the font height, G: fh + 4,
    // R: the row height):
    //   Stacked  [fh, head R, 50, per row fh and the row at R, fh, 50]
    //   Spread   with a = rows + 2, b = 100 / a, r = 100 - a * b:
    //            [b, head R, b + r, per row the row at R and b]; a value
    //            column's stack sits in [G, stack 100, G] inside its box
    //   Fitted   [head R, per row fh and the row at R, R]; the box at its
    //            natural height between gaps of 50
    //   Framed   [50, G, head G, per row G and the row at G, G, 50]
    // The label column has a gap of R in the head's place; a missing row
    // of a column is a gap of R.
    enum Stack { Stacked, Spread, Fitted, Framed };

    struct Style {
        Stack stack;
        // A cell is [50, box at R, 50]: a box as wide as a row is high,
        // centred. Otherwise [G, box 100, G].
        bool fixedCells;
        // The row labels carry the caption font ("MS Sans serif", 8.0,
        // centred).
        bool labelFont;
        // The select-all checks carry the caption font.
        bool headFont;
        // Only that a reference binds decides its cell (the
        // maximum/minimum pages); otherwise it must also meet the request.
        bool bindOnly;
    };

    XCSelectionSmallMeterPage(XCDriver* driver, const XCDriverLayoutMetrics* metrics, int columnCount,
                              const Style& style);
    ~XCSelectionSmallMeterPage();
    XCSelectionSmallMeterPage(const XCSelectionSmallMeterPage&) = delete;
    XCSelectionSmallMeterPage& operator=(const XCSelectionSmallMeterPage&) = delete;

    void setRequest(const SelectionTypeSet& request) { m_offer.setRequest(request); }
    XCSelectionOffer& offer() { return m_offer; }

    // The reference of the mnemonic when the page offers it, else empty.
    XCWString offered(const XCWString& mnemonic);
    // The mnemonic of buildVariableMnemonic (no infix) when offered.
    XCWString offered(int32_t magnitude, int32_t kind, int32_t index, bool tariff = false);

    // One row: a reference per value column, empty where the row has no
    // cell. A row without any reference is dropped (false). Otherwise the
    // label (a select-all check with copies of the caption, holding the
    // references in column order) and the cells are kept, and every
    // reference joins its column's list.
    bool addRow(const XCDriverControl::TextList& caption, const std::vector<XCWString>& references);

    bool hasRows() const { return !rowChecks.empty(); }
    bool columnHasCells(int column) const;

    // The labels in a hidden box captioned "X".
    XCDriverLayout* buildRowLabelColumn();
    // The column's select-all check (text 183, holding the column's
    // references) over its cells, in a shown box with the caption text id
    // or the literal caption.
    XCDriverLayout* buildValueColumn(int column, int captionId);
    XCDriverLayout* buildValueColumn(int column, const XCWString& caption);

    // [G, a gap of lead when above 0, the columns at their sizes separated
    // by G, a gap of trail when above 0, G]; null columns are skipped.
    static XCDriverLayoutHorizontal*
    joinColumns(const XCDriverLayoutMetrics* metrics,
                std::initializer_list<std::pair<XCDriverLayout*, int>> columns, int lead = 0, int trail = 0);

    // The small meter document: the root with "id" and "device", then
    // [G, vertical [G, content 100, G] 100, G]; a null content leaves the
    // inner vertical with its two gaps. The content is deleted. Always 1.
    static int writeDocument(XmlDocument& document, XCDriver* driver, XCDriverLayout* content,
                             const XCDriverLayoutMetrics* metrics);

    // The present/maximum/minimum document of the row table: the labels
    // beside the present value, maximum and minimum columns (captions 138,
    // 184 and 185), 25 each; the rows the request selects. Always 1.
    static int writePresentMaxMinDocument(XmlDocument& document, XCDriver* driver,
                                          const XCDriverLayoutMetrics* metrics,
                                          const SelectionTypeSet& request,
                                          const XCSelectionSmallMeterRowDef* rows);

    // The small maximum/minimum document: the root with "id" and "device"
    // (alone for a device not read yet), the check images, then the label
    // column at 60 beside the maximum (184) and the minimum column (185) at
    // 20 each, each box at its natural height, centred. A row offers the
    // maximum and the minimum without phase ("VMX", "VMN") that bind. With
    // withUnit, a row's label ends in " (", the unit, ")" when the first of
    // its variables that has a unit text gives one. Always 1.
    static int writeMaxMinDocument(XmlDocument& document, XCDriver* driver,
                                   const XCDriverLayoutMetrics* metrics,
                                   const XCSelectionSmallMaxMinRowDef* rows, bool withUnit);

private:
    XCDriverControlCheck* newLabel(const XCDriverControl::TextList& caption,
                                   const std::vector<XCWString>& references) const;
    XCDriverLayout* newCell(const XCWString& reference) const;
    // The stack of a column: head (null: a gap of R in its place) and the
    // row items (null: a gap of R), each item taken over.
    XCDriverLayoutVertical* stackColumn(XCDriverControl* head, XCDriverLayout* headRow,
                                        const std::vector<XCDriverControl*>& widgets,
                                        const std::vector<XCDriverLayout*>& layouts);
    XCDriverLayout* placeColumn(XCDriverControlBox* box) const;
    XCDriverLayout* buildValueColumn(int column, XCDriverControlBox* box);
    void deleteRows();

    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    int m_columnCount;
    Style m_style;
    XCSelectionOffer m_offer;
    // rowLayouts[c][r]: the cell of row r in column c, or null.
    std::vector<std::vector<XCDriverLayout*>> rowLayouts;
    std::vector<XCDriverControlCheck*> rowChecks;
    std::vector<std::vector<XCWString>> columnNames;
};
