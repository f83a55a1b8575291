#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCSelectionOffer;

// A grid of tariff columns for the analysers that keep a value per tariff
// (energies, maximum demand): one row per quantity, one column per tariff
// and, for the energies, the total. A row runs through its columns in order
// and ends at the first variable the device lacks; every variable that
// exists gets a cell, empty and disabled when it is not selectable. Each
// column that some row reaches gets a header check, and every row keeps a
// place under every header: a row that lacks a column leaves a gap there,
// so each cell stands under its own header.
//
// The grid owns its labels and cells until a layout takes them over; a grid
// that is never laid out deletes them.
//
// The analysers differ in a few points, set as a Style: whether a variable
// that is not selectable still gets its (disabled) cell, whether a row goes
// on past a variable the device lacks, which column stands last, and a gap
// before the header's first column and after the header row.
class XCSelectionTariffGrid {
public:
    struct Style {
        // Every existing variable gets a cell, disabled when it is not
        // selectable; otherwise only selectable variables get one.
        bool cellsForExisting = true;
        // A row goes on past a variable the device lacks (else it ends
        // there).
        bool passOverMissing = false;
        // The first column that some row reaches stands last (else the
        // total, column 0, when some row reaches it).
        bool firstColumnLast = false;
        // A gap before the header's first column, and one after the header
        // row (0: none).
        int headerLeadGap = 0;
        int afterHeader = 0;
    };

    XCSelectionTariffGrid(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics, int rowHeight,
                          int columnCount);
    ~XCSelectionTariffGrid();
    XCSelectionTariffGrid(const XCSelectionTariffGrid&) = delete;
    XCSelectionTariffGrid& operator=(const XCSelectionTariffGrid&) = delete;

    // One row: mnemonics[k] is the variable of column firstColumn + k. The
    // caption is copied to the row's label, which holds the row's
    // selectable references and is disabled without any. A row without a
    // cell is dropped (false).
    bool addRow(const XCDriverControl::TextList& caption, const std::vector<XCWString>& mnemonics,
                int firstColumn);

    void setStyle(const Style& style) { m_style = style; }
    bool hasRows() const { return !m_rows.empty(); }

    // The energy grid, column 0 the total: each row its label beside the
    // tariffs' cells and the total's last, under a header of "T1" ... and
    // the total captioned with the text id. Null without rows.
    XCDriverLayout* buildTotalLastGrid(int totalCaptionId);
    // A block of tariffs T1 ...: the labels in a hidden box at 30 % beside
    // the cells, spread over the header's columns, in a box captioned with
    // the text id at 70 %. Null without rows.
    XCDriverLayout* buildTariffBlock(int captionId);

private:
    struct Row {
        XCDriverControlCheck* label;
        // By column: the cell's layout, or null.
        std::vector<XCDriverLayoutHorizontal*> cells;
    };

    // The columns some row reaches, ascending.
    std::vector<int> presentColumns() const;
    // The header check of the column: its caption and its references,
    // disabled without any.
    XCDriverControlCheck* header(int column, int totalCaptionId) const;
    // Hands the row's cell of the column over, or null.
    XCDriverLayoutHorizontal* takeCell(Row& row, int column);

    // The present columns in the order the grid shows them.
    std::vector<int> shownOrder() const;

    XCSelectionOffer& m_offer;
    Style m_style;
    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    int m_columnCount;
    std::vector<Row> m_rows;
    std::vector<bool> m_present;
    std::vector<std::vector<XCWString>> m_references;
};
