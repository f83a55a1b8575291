/*
 * Offers the present, maximum and minimum values of a small sensor by handing its row table to the
 * shared small meter page.
 */
#include "selections/XCSelectionXmlCreatorFOLEN.h"

// Rows 293 and 294 share a text id, as do 295 and 296, so the °C or °F suffix is what tells them
// apart.
const XCSelectionSmallMeterRowDef XCSelectionXmlCreatorFOLEN::kRows[] = {
    {293, 32750, L" (°C)", false}, {294, 32750, L" (°F)", false}, {297, 35625, nullptr, false},
    {298, 35626, nullptr, false},  {295, 35631, L" (°C)", false}, {296, 35631, L" (°F)", false},
    {-1, 0, nullptr, false},
};

XCSelectionXmlCreatorFOLEN::XCSelectionXmlCreatorFOLEN(XCDriver* device,
                                                       const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorFOLEN::~XCSelectionXmlCreatorFOLEN() = default;

int XCSelectionXmlCreatorFOLEN::build(XmlDocument& document, const SelectionTypeSet& request) {
    return XCSelectionSmallMeterPage::writePresentMaxMinDocument(document, driver, metrics, request, kRows);
}
