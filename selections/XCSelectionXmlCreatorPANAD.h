#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the PANAD multifunction meter (PANAD and ZAJAS
// alike): the general sheet (measures, leakage current, maximum demand of
// both signs, analog input 1 and, for SCADA requests, the outputs DO1 and
// DO2), the powers of both signs and the energies per phase and in total.
class XCSelectionXmlCreatorPANAD {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];
    static const XCSelectionAnalyserRowDef kPowerRows[];
    static const XCSelectionRowDef kEnergyRows[];

    XCSelectionXmlCreatorPANAD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorPANAD();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCSelectionAnalyserPages pages;
};
