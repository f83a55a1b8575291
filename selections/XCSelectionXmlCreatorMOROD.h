#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the MOROD and DILIS analysers: one page, the
// instant values over L1, L2, L3 and III on the left, the energies and
// maximum demand per tariff T1 to T3 on the right (the present demand only
// for SCADA requests). Neither model has a maximum/minimum selection.
class XCSelectionXmlCreatorMOROD {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionRowDef kInstantRows[];
    static const XCSelectionRowDef kTariffRows[];

    XCSelectionXmlCreatorMOROD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMOROD();

    // Writes the document; always 1 (a page of one gap when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCSelectionAnalyserPages pages;
};

// The DILIS writes the same document from the same tables.
typedef XCSelectionXmlCreatorMOROD XCSelectionXmlCreatorDILIS;
