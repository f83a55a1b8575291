#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the TOLOS compact analyser in its two types:
// the REDOX's sheets and rows (XCSelectionXmlCreatorREDOX) with columns
// stacked from the top. The extended type ("TOLOSEXTENDED") shows the
// instantaneous, maximum and minimum columns, its maximum demands and the
// harmonics of orders 1 to 16; the plain type shows the instantaneous
// column only, no maximum demand and no harmonics. The energies are the
// active and reactive energies of both signs as totals, or, when the
// device keeps tariffs, the consumed ones as totals and per tariff T1, T2.
class XCSelectionXmlCreatorTOLOS {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionRowDef kEnergyRows[];

    XCSelectionXmlCreatorTOLOS(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorTOLOS();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

    // The driver is of the extended type (asked afresh at every use).
    static bool isExtended(const XCDriver* driver);

private:
    XCDriverLayout* buildGeneralGroup();
    XCDriverLayout* buildPowerGroup();
    XCDriverLayout* buildEnergyGroup();
    XCDriverLayout* buildHarmonicsGroup(bool voltage);
    XCDriverLayout* buildSpectrumGroup();
    // The rows of the table beside the value columns: I, MX and MN for the
    // extended type, I alone otherwise (then followed by the trailing gap
    // when not 0). Null without rows.
    XCDriverLayout* buildValuesPage(const XCSelectionAnalyserRowDef* table, int trailingGap);

    XCDriver* driver;
    XCSelectionAnalyserPages pages;
};
