#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the FOLEN temperature and humidity sensor:
// the small meter page of present values, maxima and minima; the
// temperature rows say their scale after the caption.
class XCSelectionXmlCreatorFOLEN {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionSmallMeterRowDef kRows[];

    XCSelectionXmlCreatorFOLEN(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorFOLEN();

    // Writes the document; always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
