#include "selections/XCSelectionXmlCreatorMaxMinTAHIK.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionIndicatorList.h"
#include "selections/XCSelectionOffer.h"

XCSelectionXmlCreatorMaxMinTAHIK::XCSelectionXmlCreatorMaxMinTAHIK(XCDriver* driver,
                                                                   const XCDriverLayoutMetrics* metrics)
    : driver(driver), metrics(metrics) {}

XCSelectionXmlCreatorMaxMinTAHIK::~XCSelectionXmlCreatorMaxMinTAHIK() = default;

int XCSelectionXmlCreatorMaxMinTAHIK::build(XmlDocument& document) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    if (driver->getStatus() == XCDriver::STATUS_NOINIT)
        return 1;
    XCSelectionOffer offer(driver, SelectionTypeSet());
    XCSelectionIndicatorMaxMinList list(offer, metrics);
    std::vector<XCDriverLayout*> rows;
    rows.push_back(list.buildPeakValleyRow(800));
    rows.push_back(list.buildMaxMinRow(0, 24560));
    rows.push_back(list.buildMaxMinRow(5, 160));
    rows.push_back(list.buildMaxMinRow(9, 24535));
    list.writeCentredList(root, rows, 797, 798);
    return 1;
}
