#pragma once

#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The maximum/minimum selection of the Munin single-phase analyser: the
// row labels beside one maximum and one minimum column, each box at its
// natural height. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinMunin {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionSmallMaxMinRowDef kRows[];

    XCSelectionXmlCreatorMaxMinMunin(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinMunin();

    // Writes the document; always 1.
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
