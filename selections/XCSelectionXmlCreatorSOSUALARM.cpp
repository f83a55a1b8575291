/*
 * Writes the page for picking the inputs of an alarm module. build stores the request, creates the
 * document root and asks buildGrid for a box of numbered checks, which it places between two equal
 * gaps. buildGrid reads the stored request, so build has to set it first; a null box leaves just
 * the gaps on the page.
 */
#include "selections/XCSelectionXmlCreatorSOSUALARM.h"

#include <algorithm>
#include <string>
#include <vector>

#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionSmallDevices.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int { kSosualarmGridCaptionId = 570 };

} // namespace

XCSelectionXmlCreatorSOSUALARM::XCSelectionXmlCreatorSOSUALARM(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorSOSUALARM::~XCSelectionXmlCreatorSOSUALARM() = default;

XCDriverControlBox* XCSelectionXmlCreatorSOSUALARM::buildGrid() {
    // The inputs are offered to SCADA screens only.
    if (!mask.test(XCSelectionCallbackContract::kScadaBit))
        return nullptr;
    XCSelectionOffer offer(driver, mask);
    std::vector<XCDriverControlCheck*> checks;
    for (int input = 1; input <= kInputs; ++input) {
        const std::wstring number = std::to_wstring(input);
        const XCWString reference = offer.referenceOf((L"DI" + number).c_str());
        // Inputs that are not offered leave no hole: later ones move up, so a check's place does
        // not tell its input number and the caption has to.
        if (!offer.offers(reference))
            continue;
        XCDriverControlCheck* check = XCSelectionChecks::cell(reference);
        XCSelectionSmallDevices::setCaptionFont(check, XCDriverControlFont::Left);
        check->addText(number.c_str());
        checks.push_back(check);
    }
    if (checks.empty())
        return nullptr;
    // Fewer than ten checks make a single line with just that many columns. The casts give
    // std::min two arguments of one type. The list is not empty here, so the division is valid.
    // With 7 checks share is 14, leaving 1 before and 1 after; with 3 it is 33, leaving 0 and 1.
    const int columns = std::min(static_cast<int>(kColumns), static_cast<int>(checks.size()));
    const int share = 100 / columns;
    const int before = (100 - columns * share) / 2;
    const int after = 100 - columns * share - before;
    XCDriverLayoutVertical* grid = new XCDriverLayoutVertical(metrics);
    // The inner loop advances next, and each line takes at least one check, so the loop ends. With
    // 23 checks there are three lines, the last holding 3 checks and 7 gaps.
    for (size_t next = 0; next < checks.size();) {
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
        if (before > 0)
            line->addGap(before);
        for (int column = 0; column < columns; ++column) {
            line->addGap(kSizeSymbol0);
            if (next < checks.size())
                line->addControl(checks[next++], share, true);
            else
                line->addGap(share);
        }
        line->addGap(kSizeSymbol0);
        if (after > 0)
            line->addGap(after);
        grid->addGap(kSizeSymbol0);
        grid->addOwnedLayout(line, kSizeSymbol1);
    }
    grid->addGap(kSizeSymbol0);
    XCDriverControlBox* box = XCSelectionSmallDevices::box(grid, false);
    XCSelectionDocument::addTextId(box, kSosualarmGridCaptionId);
    return box;
}

int XCSelectionXmlCreatorSOSUALARM::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverLayoutVertical column(metrics);
    column.addGap(50);
    column.addGap(kSizeSymbol0);
    if (XCDriverControlBox* box = buildGrid()) {
        // The box gets the height it reports for itself, not a share of the page.
        column.addControl(box, box->getLayoutSize().second, true);
        column.addGap(kSizeSymbol0);
    }
    column.addGap(50);
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(kSizeSymbol0);
    page.addLayout(&column, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
