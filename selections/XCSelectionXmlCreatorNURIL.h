#pragma once

#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the NURIL protection relay: a row for each of
// its variables RC, RN, RT and ST that the request is offered, a captioned
// check holding the variable beside its check box, spread down the middle
// half of the page.
class XCSelectionXmlCreatorNURIL {
public:
    XCSelectionXmlCreatorNURIL(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorNURIL();

    // Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& mask);

private:
    XCDriver* driver;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
};
