#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the TOREL energy meter: the small meter page
// with each energy counter (column 32943) beside its second counter
// (32944), and the two pulse outputs in the first column only. A column
// without any box is left out and the others close up.
class XCSelectionXmlCreatorTOREL {
public:
    typedef XCSelectionRowRecord SVariableData;

    // The energy counter and its second counter, or a pulse output with
    // its number.
    typedef XCSelectionSmallMeterColumnsRowDef<2> RowDef;
    static const RowDef kRows[];

    XCSelectionXmlCreatorTOREL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorTOREL();

    // Writes the document; always 1 (the outer layouts alone when nothing
    // is offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
