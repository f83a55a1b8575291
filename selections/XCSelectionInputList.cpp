/*
 * Turns offered variables into captioned check boxes and arranges the boxes of a sheet as one
 * page. captionedCheck builds a box from a reference and its table entry; the caller gathers the
 * boxes and hands them to page, which picks the spread or the column arrangement. Both
 * arrangements nest layouts, the inner ones added as owned, so the outer layout returned is the
 * one object the caller has to release. Nothing is kept between calls.
 */
#include "selections/XCSelectionInputList.h"

#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// horizontal [G, 25, the boxes spread down a column 75, G].
XCDriverLayout* spreadPage(const std::vector<XCDriverControlCheck*>& checks,
                           const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutVertical* column = XCSelectionDocument::spreadEvenly(
        metrics, std::vector<XCDriverControl*>(checks.begin(), checks.end()), kSizeSymbol1, false);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addGap(25);
    page->addOwnedLayout(column, 100 - 25);
    page->addGap(kSizeSymbol0);
    return page;
}

// The rows of the boxes: one box per row ([33, box 67]) below the
// threshold, else the boxes down `widths.size()` columns, the last cells
// padded with gaps of their column's width. The rows sit one font height
// apart between gaps of 50 %, as horizontal [G, vertical 100, G].
XCDriverLayout* columnsPage(const std::vector<XCDriverControlCheck*>& checks, const std::vector<int>& widths,
                            size_t threshold, const XCDriverLayoutMetrics* metrics) {
    std::vector<XCDriverLayoutHorizontal*> rows;
    if (checks.size() < threshold) {
        for (XCDriverControlCheck* check : checks) {
            XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
            row->addGap(33);
            row->addControl(check, 67, true);
            rows.push_back(row);
        }
    } else {
        // The column count is a divisor on the next line, so widths must not be empty once the
        // threshold is reached.
        const size_t columns = widths.size();
        // Rounds up so that every box gets a cell: 13 boxes in two columns need (13 + 1) / 2 = 7
        // rows, 17 in three need (17 + 2) / 3 = 6. Rounding down would leave the last boxes out of
        // the page.
        const size_t perColumn = (checks.size() + columns - 1) / columns;
        for (size_t k = 0; k < perColumn; ++k) {
            XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
            for (size_t c = 0; c < columns; ++c) {
                if (c > 0)
                    row->addGap(kSizeSymbol0);
                // Boxes fill one column downwards before the next begins. With 13 boxes in 7 rows,
                // row 0 takes boxes 0 and 7, while row 6 takes box 6 and index 13, which is past
                // the end and becomes a gap.
                const size_t at = c * perColumn + k;
                if (at < checks.size())
                    row->addControl(checks[at], widths[c], true);
                else
                    row->addGap(widths[c]);
            }
            rows.push_back(row);
        }
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addGap(50);
    for (size_t k = 0; k < rows.size(); ++k) {
        if (k > 0)
            column->addGap(kSizeSymbol1);
        column->addOwnedLayout(rows[k], kSizeSymbol1);
    }
    column->addGap(50);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

} // namespace

XCDriverControlCheck* XCSelectionInputList::captionedCheck(const XCWString& reference,
                                                           const VariableInfo& info) {
    XCDriverControlCheck* check = XCSelectionChecks::cell(reference);
    XCSelectionDocument::setFont(check, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Right,
                                 XCDriverControlFont::Center);
    check->horizontalAlign = XCDriverControlFont::Left;
    check->verticalAlign = XCDriverControlFont::Center;
    // A null description becomes an empty caption; the unit below is still appended to it.
    check->addTextFromXml(info.description != nullptr ? info.description : "");
    XCWString unit;
    formatUnitText(unit, info.unit, info.displayUnitsFactor);
    if (!unit.isEmpty()) {
        check->addText(L" (");
        check->addText(unit.data());
        check->addText(L")");
    }
    return check;
}

XCDriverLayout* XCSelectionInputList::page(Rule rule, const std::vector<XCDriverControlCheck*>& checks,
                                           const XCDriverLayoutMetrics* metrics) {
    if (checks.empty())
        return nullptr;
    switch (rule) {
    case TwoColumns:
        return columnsPage(checks, {50, 50}, 13, metrics);
    case ThreeColumns:
        return columnsPage(checks, {33, 34, 33}, 17, metrics);
    // Leaves the switch for the spread page, which is therefore also the result for a value
    // outside the enum.
    case Spread:
        break;
    }
    return spreadPage(checks, metrics);
}
