#include "selections/XCSelectionXmlCreatorMaxMinTAHIK.h"

#include <vector>

#include "selections/XCSelectionIndicatorList.h"

XCSelectionXmlCreatorMaxMinTAHIK::XCSelectionXmlCreatorMaxMinTAHIK(XCDriver* driver,
                                                                   const XCDriverLayoutMetrics* metrics)
    : driver(driver), metrics(metrics) {}

XCSelectionXmlCreatorMaxMinTAHIK::~XCSelectionXmlCreatorMaxMinTAHIK() = default;

int XCSelectionXmlCreatorMaxMinTAHIK::build(XmlDocument& document) {
    XCSelectionIndicatorMaxMinList list(driver, metrics);
    if (!list.open(document))
        return 1;
    std::vector<XCDriverLayout*> rows;
    rows.push_back(list.buildPeakValleyRow(800));
    rows.push_back(list.buildMaxMinRow(0, 24560));
    rows.push_back(list.buildMaxMinRow(5, 160));
    rows.push_back(list.buildMaxMinRow(9, 24535));
    list.writeCentredList(rows, 797, 798);
    return 1;
}
