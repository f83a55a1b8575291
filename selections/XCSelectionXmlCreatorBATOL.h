#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the BATOL compact analyser, its rows one font
// height high: the general sheet and the powers (I, MX and MN beside the
// labels, the column heads disabled when they hold nothing), the maximum
// demand (I and MX), the energies in a tab of the totals, the tariffs T1
// and T2 and the costs and emissions by tariff, and the grids of the
// digital output and of the active tariff, captioned with the variables'
// own descriptions.
class XCSelectionXmlCreatorBATOL {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];
    static const XCSelectionAnalyserRowDef kDemandRows[];
    static const XCSelectionRowDef kEnergyRows[];

    XCSelectionXmlCreatorBATOL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorBATOL();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriverLayout* buildGeneralGroup();
    XCDriverLayout* buildPowerGroup();
    XCDriverLayout* buildDemandGroup();
    XCDriverLayout* buildEnergyGroup();
    XCDriverLayout* buildCostSheet();
    // The grid of the codes' variables that are offered; null without any.
    XCDriverLayout* buildGridGroup(const wchar_t* const* codes, size_t count);

    XCSelectionAnalyserPages pages;
};
