#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionSmallMeterPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the Munin single-phase analyser: one page of
// row labels beside the present value, maximum and minimum columns; the
// energies are one-value rows in the present column.
class XCSelectionXmlCreatorMunin {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionSmallMeterRowDef kRows[];

    XCSelectionXmlCreatorMunin(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMunin();

    // Writes the document; always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
