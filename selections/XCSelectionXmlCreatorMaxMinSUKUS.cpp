#include "selections/XCSelectionXmlCreatorMaxMinSUKUS.h"

#include "selections/XCSelectionMaxMinForm.h"

XCSelectionXmlCreatorMaxMinSUKUS::XCSelectionXmlCreatorMaxMinSUKUS(XCDriver* d,
                                                                   const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorMaxMinSUKUS::~XCSelectionXmlCreatorMaxMinSUKUS() = default;

int XCSelectionXmlCreatorMaxMinSUKUS::createXml(XmlDocument& document) {
    return XCSelectionMaxMinForm::createXml(driver, metrics, document);
}
