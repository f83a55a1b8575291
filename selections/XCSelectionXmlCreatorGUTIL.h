#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the GUTIL compact analyser: the general sheet
// (I, MX and MN beside the labels; maximum demand without minimum; DO1 for
// SCADA and EVENT requests), the powers, the energies in a tab of the
// totals and the two tariffs, the voltage and current harmonics (orders
// 1-16 beside 17-31) and, for harmonic graph and table requests (bit 7),
// the harmonic distortion totals.
class XCSelectionXmlCreatorGUTIL {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];
    static const XCSelectionAnalyserRowDef kPowerRows[];
    static const XCSelectionRowDef kEnergyRows[];

    XCSelectionXmlCreatorGUTIL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorGUTIL();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    // The sheets, each null when it offers nothing.
    XCDriverLayout* buildTableSheet();
    XCDriverLayout* buildPhaseTableSheet();
    XCDriverLayout* buildEnergyTab();
    XCDriverLayout* buildHarmonicSheet(bool voltage);
    XCDriverLayout* buildHarmonicTotalSheet();

    XCSelectionAnalyserPages pages;
};
