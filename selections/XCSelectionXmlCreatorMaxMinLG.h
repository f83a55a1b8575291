#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the LG meter: the row labels beside one
// column of the maxima of the first phase (voltage, frequency, current and
// active power). Every maximum that binds is offered; a meter not read yet
// gets the root with "id" and "device" only.
class XCSelectionXmlCreatorMaxMinLG {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionSmallMaxMinRowDef kRows[];

    XCSelectionXmlCreatorMaxMinLG(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinLG();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
