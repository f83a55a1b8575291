#include "selections/XCSelectionXmlCreatorMaxMinVAGAR.h"

#include "selections/XCSelectionMaxMinForm.h"

XCSelectionXmlCreatorMaxMinVAGAR::XCSelectionXmlCreatorMaxMinVAGAR(XCDriver* d,
                                                                   const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorMaxMinVAGAR::~XCSelectionXmlCreatorMaxMinVAGAR() = default;

int XCSelectionXmlCreatorMaxMinVAGAR::createXml(XmlDocument& document) {
    return XCSelectionMaxMinForm::createXml(driver, metrics, document);
}
