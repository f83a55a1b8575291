#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the FOLEN sensor: the small
// maximum/minimum page, each row's label followed by the unit of its
// variables. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinFOLEN {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionSmallMaxMinRowDef kRows[];

    XCSelectionXmlCreatorMaxMinFOLEN(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinFOLEN();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
