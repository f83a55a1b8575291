/*
 * Turns lists of variable codes into framed grids of check boxes. describedChecks makes a check
 * for each code that the offer accepts, buildGrid places the checks in rows and columns, and
 * frameSheet puts margins around the result; buildGridSheet chains the last two. Ownership moves
 * outward at each step, from checks to rows to grid to sheet, so the caller ends up holding just
 * the outermost layout.
 */
#include "selections/XCSelectionCheckGrid.h"

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const XCSelectionGridColumn kQuarters[] = {{25, true}, {25, true}, {25, true}, {25, true}};
// The middle column takes the odd percent, so that 33 + 34 + 33 fills the row; the small gaps are
// not part of these widths.
const XCSelectionGridColumn kThirds[] = {{33, true}, {34, true}, {33, true}};
const XCSelectionGridColumn kThirdsOpen[] = {{33, true}, {34, true}, {33, false}};
const XCSelectionGridColumn kQuartersPaired[] = {{25, true}, {25, true}, {25, false}, {25, false}};

} // namespace

const XCSelectionGridShape XCSelectionCheckGrid::kFourColumns = {kQuarters, 4, false};
const XCSelectionGridShape XCSelectionCheckGrid::kThreeColumns = {kThirds, 3, false};
const XCSelectionGridShape XCSelectionCheckGrid::kThreeColumnsOpen = {kThirdsOpen, 3, false};
const XCSelectionGridShape XCSelectionCheckGrid::kFourColumnsByColumn = {kQuartersPaired, 4, true};

std::vector<XCDriverControl*> XCSelectionCheckGrid::describedChecks(XCSelectionOffer& offer,
                                                                    const wchar_t* const* codes,
                                                                    size_t codeCount,
                                                                    std::vector<XCWString>* references) {
    std::vector<XCDriverControl*> checks;
    for (size_t i = 0; i < codeCount; ++i) {
        const XCWString reference = offer.referenceOf(XCWString(codes[i]));
        // The skip comes before both appends, so the new references stay in step with the returned
        // checks. A references vector that already holds entries keeps them in front.
        if (!offer.offers(reference))
            continue;
        // info() takes no reference, so it is read directly after offers() has accepted this one;
        // keep the two calls together.
        checks.push_back(XCSelectionChecks::described(reference, offer.info().description));
        if (references != nullptr)
            references->push_back(reference);
    }
    return checks;
}

XCDriverLayout* XCSelectionCheckGrid::buildGrid(const std::vector<XCDriverControl*>& checks,
                                                const XCSelectionGridShape& shape,
                                                const XCDriverLayoutMetrics* metrics) {
    size_t present = 0;
    for (XCDriverControl* check : checks)
        if (check != nullptr)
            ++present;
    // A list that is empty or holds just nulls ends here, with nothing to free.
    if (present == 0)
        return nullptr;
    // Zero columns would divide by zero in the row count below. The checks already belong to this
    // function, so they are deleted before it gives up.
    if (shape.columnCount == 0) {
        for (XCDriverControl* check : checks)
            delete check;
        return nullptr;
    }
    const size_t n = shape.columnCount;
    // Rounds up, counting null entries as places: 5 checks in 4 columns give (5 + 3) / 4 = 2 rows.
    const size_t rows = (checks.size() + n - 1) / n;
    const XCSelectionDocument::Split split = XCSelectionDocument::evenSplit(static_cast<int>(rows));
    XCDriverLayoutVertical* grid = new XCDriverLayoutVertical(metrics);
    if (split.leadingGap != 0)
        grid->addGap(split.leadingGap);
    for (size_t i = 0; i < rows; ++i) {
        if (i > 0)
            grid->addGap(kSizeSymbol0);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        for (size_t c = 0; c < n; ++c) {
            // With 5 checks, 4 columns and 2 rows, filling by column gives row 0 the places 0, 2,
            // 4, 6 and row 1 the places 1, 3, 5, 7. Places 5 to 7 lie past the end of the list and
            // become gaps.
            const size_t place = shape.byColumn ? c * rows + i : i * n + c;
            XCDriverControl* check = place < checks.size() ? checks[place] : nullptr;
            if (check != nullptr)
                row->addControl(check, shape.columns[c].width, true);
            else
                row->addGap(shape.columns[c].width);
            if (shape.columns[c].gapAfter)
                row->addGap(kSizeSymbol0);
        }
        grid->addOwnedLayout(row, split.shares[i]);
    }
    if (split.trailingGap != 0)
        grid->addGap(split.trailingGap);
    return grid;
}

XCDriverLayout* XCSelectionCheckGrid::frameSheet(XCDriverLayout* inner,
                                                 const XCDriverLayoutMetrics* metrics) {
    if (inner == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    // The side gaps and the inner layout share the full width: 10 + 80 + 10 = 100.
    middle->addGap(10);
    middle->addOwnedLayout(inner, 80);
    middle->addGap(10);
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(middle, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

XCDriverLayout* XCSelectionCheckGrid::buildGridSheet(const std::vector<XCDriverControl*>& checks,
                                                     const XCSelectionGridShape& shape,
                                                     const XCDriverLayoutMetrics* metrics) {
    // A null grid passes straight through frameSheet, so no empty frame is built.
    return frameSheet(buildGrid(checks, shape, metrics), metrics);
}
