/*
 * Writes one page from two tables, the instant values on the left and the tariff values on the
 * right. Starting the document comes first, since it gives the page builder the request and
 * returns the root. Either section may come back null, and the widths of the page depend on which
 * of them exist.
 */
#include "selections/XCSelectionXmlCreatorMOROD.h"

#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

const XCSelectionRowDef XCSelectionXmlCreatorMOROD::kInstantRows[] = {
    {0, 342, nullptr, -1},   {1, 343, nullptr, -1},  {3, 346, nullptr, -1},  {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1}, {6, 169, nullptr, -1},  {8, 347, nullptr, -1},  {9, 24535, nullptr, -1},
    {11, 344, nullptr, -1},  {13, 345, nullptr, -1}, {15, 241, nullptr, -1}, {17, 133, nullptr, -1},
    {-1, 0, nullptr, -1},
};

// Magnitude 21 appears twice, under captions 623 and 271, so the magnitude alone does not identify
// a row of this table.
const XCSelectionRowDef XCSelectionXmlCreatorMOROD::kTariffRows[] = {
    {34, 566, L" (+)", -1}, {38, 567, L" (+)", -1}, {44, 568, L" (+)", -1},
    {35, 566, L" (-)", -1}, {39, 567, L" (-)", -1}, {45, 568, L" (-)", -1},
    {21, 623, nullptr, -1}, {21, 271, nullptr, -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMOROD::XCSelectionXmlCreatorMOROD(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {}

XCSelectionXmlCreatorMOROD::~XCSelectionXmlCreatorMOROD() = default;

int XCSelectionXmlCreatorMOROD::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    XCDriverLayout* instant = pages.buildInstantSection(kInstantRows);
    XCDriverLayout* tariffs = pages.buildTariffSection(kTariffRows);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(pages.metrics());
    if (instant != nullptr && tariffs != nullptr) {
        page->addOwnedLayout(instant, 50);
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(tariffs, 50);
    } else if (instant != nullptr || tariffs != nullptr) {
        // A single section is centred at 80 between two gaps of 10 instead of filling one half.
        page->addGap(10);
        page->addOwnedLayout(instant != nullptr ? instant : tariffs, 80);
        page->addGap(10);
    } else {
        // With no section at all, the page still gets a gap of full width, so the frame is written
        // around a page with content.
        page->addGap(100);
    }
    XCSelectionDocument::writePageFrame(root, page, pages.metrics());
    return 1;
}
