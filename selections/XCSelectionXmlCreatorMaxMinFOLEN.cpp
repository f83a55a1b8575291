/*
 * Passes a fixed table of six rows to the shared small-meter page, which writes the whole document
 * and supplies the result.
 */
#include "selections/XCSelectionXmlCreatorMaxMinFOLEN.h"

// Magnitudes 293 and 294 share a caption, as do 295 and 296, so the caption alone does not tell
// those rows apart.
const XCSelectionSmallMaxMinRowDef XCSelectionXmlCreatorMaxMinFOLEN::kRows[] = {
    {293, 32750, -1}, {294, 32750, -1}, {297, 35625, -1}, {298, 35626, -1},
    {295, 35631, -1}, {296, 35631, -1}, {-1, 0, -1},
};

XCSelectionXmlCreatorMaxMinFOLEN::XCSelectionXmlCreatorMaxMinFOLEN(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinFOLEN::~XCSelectionXmlCreatorMaxMinFOLEN() = default;

int XCSelectionXmlCreatorMaxMinFOLEN::build(XmlDocument& document) {
    return XCSelectionSmallMeterPage::writeMaxMinDocument(document, driver, metrics, kRows, true);
}
