/*
 * Writes a centred list of two rows, one of statistics and one of active energy, from an offer
 * made of the driver and the request. The rows are collected first and written together with their
 * three column captions.
 */
#include "selections/XCSelectionXmlCreatorTAHIKCPP.h"

#include <vector>

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionIndicatorList.h"
#include "selections/XCSelectionOffer.h"

namespace {

enum : int { kAverage = 3 };

} // namespace

XCSelectionXmlCreatorTAHIKCPP::XCSelectionXmlCreatorTAHIKCPP(XCDriver* driver,
                                                             const XCDriverLayoutMetrics* metrics)
    : driver(driver), metrics(metrics) {}

XCSelectionXmlCreatorTAHIKCPP::~XCSelectionXmlCreatorTAHIKCPP() = default;

int XCSelectionXmlCreatorTAHIKCPP::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionOffer offer(driver, mask);
    XCSelectionIndicatorList list(offer, metrics, XCSelectionIndicatorList::PresentFirst);
    std::vector<XCDriverLayout*> rows;
    // kAverage is passed here to go with the third caption below, 35011, so the two have to change
    // together.
    rows.push_back(list.buildStatisticsRow(9, 24535, kAverage));
    rows.push_back(list.buildActiveEnergyRow(566));
    const int columnCaptions[XCSelectionIndicatorList::kColumns] = {796, 797, 35011};
    list.writeCentredList(root, rows, columnCaptions);
    return 1;
}
