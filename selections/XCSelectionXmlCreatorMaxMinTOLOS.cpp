#include "selections/XCSelectionXmlCreatorMaxMinTOLOS.h"

#include "drivers/framework/XCDriver.h"
#include "selections/XCSelectionMaxMinForm.h"
#include "selections/XCSelectionXmlCreatorMaxMinREDOX.h"
#include "selections/XCSelectionXmlCreatorTOLOS.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

XCSelectionXmlCreatorMaxMinTOLOS::XCSelectionXmlCreatorMaxMinTOLOS(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinTOLOS::~XCSelectionXmlCreatorMaxMinTOLOS() = default;

int XCSelectionXmlCreatorMaxMinTOLOS::build(XmlDocument& document) {
    if (XCSelectionXmlCreatorTOLOS::isExtended(driver))
        return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document,
                                                       XCSelectionXmlCreatorMaxMinREDOX::kRows);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    if (driver->getStatus() == XCDriver::STATUS_NOINIT)
        return 1;
    XCSelectionDocument::writeCheckImages(root);
    XCDriverLayoutHorizontal page(metrics);
    for (int i = 0; i < 4; ++i)
        page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
