/*
 * Collects the indicator rows of one device and writes them as a centred list under three column
 * captions. The build makes an offer from the driver and the request, lets the indicator list make
 * a row layout for each quantity, and hands the rows over together at the end.
 */
#include "selections/XCSelectionXmlCreatorTAHIK.h"

#include <vector>

#include "selections/XCSelectionCallbackContract.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionIndicatorList.h"
#include "selections/XCSelectionOffer.h"

XCSelectionXmlCreatorTAHIK::XCSelectionXmlCreatorTAHIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : driver(driver), metrics(metrics) {}

XCSelectionXmlCreatorTAHIK::~XCSelectionXmlCreatorTAHIK() = default;

int XCSelectionXmlCreatorTAHIK::build(XmlDocument& document, const SelectionTypeSet& request) {
    // The request is stored first because both the offer and the SCADA test below read the member,
    // not the parameter.
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionOffer offer(driver, mask);
    XCSelectionIndicatorList list(offer, metrics, XCSelectionIndicatorList::PresentFirst);
    std::vector<XCDriverLayout*> rows;
    rows.push_back(list.buildMeasureRow(800));
    rows.push_back(list.buildStatisticsRow(0, 24560));
    rows.push_back(list.buildStatisticsRow(5, 160));
    rows.push_back(list.buildStatisticsRow(9, 24535));
    rows.push_back(list.buildActiveEnergyRow(566));
    rows.push_back(list.buildSingleRow(60, 668));
    // The flow is a value for SCADA screens only.
    if (mask.test(XCSelectionCallbackContract::kScadaBit))
        rows.push_back(list.buildSingleRow(61, 669));
    const int columnCaptions[XCSelectionIndicatorList::kColumns] = {796, 797, 798};
    list.writeCentredList(root, rows, columnCaptions);
    return 1;
}
