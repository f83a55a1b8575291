#include "selections/XCSelectionXmlCreatorNURIL.h"

#include <vector>

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionSmallDevices.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

struct NurilSelectionRow {
    const wchar_t* variable;
    int captionId;
};

const NurilSelectionRow kNurilSelectionRows[] = {
    {L"RC", 32236}, {L"RN", 32144}, {L"RT", 32237}, {L"ST", 24557}};

} // namespace

XCSelectionXmlCreatorNURIL::XCSelectionXmlCreatorNURIL(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorNURIL::~XCSelectionXmlCreatorNURIL() = default;

int XCSelectionXmlCreatorNURIL::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionOffer offer(driver, request);
    std::vector<XCDriverLayoutHorizontal*> rows;
    for (const NurilSelectionRow& entry : kNurilSelectionRows) {
        const XCWString reference = offer.referenceOf(entry.variable);
        if (!offer.offers(reference))
            continue;
        XCDriverControlCheck* caption = XCSelectionSmallDevices::captionCheck(reference);
        XCSelectionDocument::addTextId(caption, entry.captionId);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(caption, 70, true);
        row->addGap(kSizeSymbol0);
        row->addControl(XCSelectionChecks::cell(reference), 30, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    // The rows and the gaps between them share the middle half evenly; what
    // the division leaves goes above and below.
    const int spaces = static_cast<int>(rows.size()) + 1;
    const int gap = 50 / spaces;
    const int above = (50 - spaces * gap) / 2;
    const int below = 50 - spaces * gap - above;
    XCDriverLayoutVertical column(metrics);
    column.addGap(25);
    if (above > 0)
        column.addGap(above);
    column.addGap(gap);
    for (XCDriverLayoutHorizontal* row : rows) {
        column.addOwnedLayout(row, kSizeSymbol0);
        column.addGap(gap);
    }
    if (below > 0)
        column.addGap(below);
    column.addGap(25);
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(25);
    page.addLayout(&column, 50);
    page.addGap(25);
    page.writeXml(root);
    return 1;
}
