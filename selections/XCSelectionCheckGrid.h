#pragma once

#include <cstddef>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverControl;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCSelectionOffer;

// One column of a check grid: its width in percent of the row, and whether
// a small gap (the font-relative size 0xff000000) follows its cell.
struct XCSelectionGridColumn {
    int width;
    bool gapAfter;
};

// The shape of a check grid: its columns, left to right, and the order in
// which the checks fill the places. Row by row, row i holds the checks
// i * n ... i * n + n - 1; column by column, with r rows, row i holds the
// checks i, r + i, 2r + i, ...
struct XCSelectionGridShape {
    const XCSelectionGridColumn* columns;
    size_t columnCount;
    bool byColumn;
};

// Grids of check boxes, several to a row, for the selection sheets that
// list fixed variable codes (status bits, alarms, digital outputs, the
// active tariff). Each check is captioned with the variable's own
// description. The checks are padded with empty places up to a whole
// number of rows; an empty place is a gap of its column's width. The rows
// share the grid's height by the even split (every row 100 / rows percent,
// the rest split into a leading and a trailing gap, each left out when 0),
// with a small gap before every row but the first.
class XCSelectionCheckGrid {
public:
    // Four columns of 25 %, each followed by a small gap, filled row by row.
    static const XCSelectionGridShape kFourColumns;
    // Three columns of 33, 34 and 33 %, each followed by a small gap, filled
    // row by row.
    static const XCSelectionGridShape kThreeColumns;
    // The same three columns without the small gap after the last.
    static const XCSelectionGridShape kThreeColumnsOpen;
    // Four columns of 25 %, a small gap after the first two only, filled
    // column by column.
    static const XCSelectionGridShape kFourColumnsByColumn;

    // A described check (XCSelectionChecks::described) for every code (device name "." code) that the
    // offer offers, in order; a code not offered leaves no place. The names
    // of the checks are appended to references when it is not null.
    static std::vector<XCDriverControl*> describedChecks(XCSelectionOffer& offer, const wchar_t* const* codes,
                                                         size_t codeCount,
                                                         std::vector<XCWString>* references = nullptr);

    // The grid of the checks (taken over, null entries being empty places)
    // in the shape given: a vertical layout of horizontal rows. Null when
    // there is no check.
    static XCDriverLayout* buildGrid(const std::vector<XCDriverControl*>& checks,
                                     const XCSelectionGridShape& shape, const XCDriverLayoutMetrics* metrics);

    // The sheet around a grid or list (taken over): vertical [G, horizontal
    // [G, gap 10, inner 80, gap 10, G] 100, G]. Null for a null inner layout.
    static XCDriverLayout* frameSheet(XCDriverLayout* inner, const XCDriverLayoutMetrics* metrics);

    // The framed grid of the checks; null when there is no check.
    static XCDriverLayout* buildGridSheet(const std::vector<XCDriverControl*>& checks,
                                          const XCSelectionGridShape& shape,
                                          const XCDriverLayoutMetrics* metrics);
};
