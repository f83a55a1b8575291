#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the DOJAK panel analysers (FUDEX, KIGIR, BERED
// and the KIGIRTCP container alike): the general sheet (measures, maximum
// demand of both signs, analog input 1 and, for SCADA requests, DO1 and
// DO2), the powers of both signs, the energy totals, the voltage and
// current harmonics to order 15 and, for harmonic graph and table requests,
// the harmonic distortion totals.
class XCSelectionXmlCreatorDOJAK {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];
    // The power sheet is the GUTIL's (both signs, cosine included).
    static const XCSelectionRowDef kEnergyRows[];

    XCSelectionXmlCreatorDOJAK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorDOJAK();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCSelectionAnalyserPages pages;
};
