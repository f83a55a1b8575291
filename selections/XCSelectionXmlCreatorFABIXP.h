#pragma once

#include <cstddef>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCSelectionOffer;
class XmlDocument;

// The variable selection of the FABIXP power indicators: a tab of the
// general sheet (the indicator list of the measures with their maxima and
// minima), the energy counters, the status bits (a grid of three columns)
// and the alarms (a grid of four). The general sheet shows the frequency
// rows before the power rows, while its header checks list the names in
// the order the rows are built.
class XCSelectionXmlCreatorFABIXP {
public:
    static const XCSelectionFlatSheet kStatusSheet;
    static const XCSelectionFlatSheet kAlarmSheet;

    XCSelectionXmlCreatorFABIXP(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorFABIXP();

    // The selection limit of the request: one variable for EVENT, SCADA and
    // REPORT requests, several for the others. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    int build(XmlDocument& document, const SelectionTypeSet& request, int selectionLimit);

    XCDriverLayout* buildGeneralSheet();
    XCDriverLayout* buildEnergyCountersSheet();
    XCDriverLayout* buildStatusSheet();
    XCDriverLayout* buildAlarmSheet();

private:
    // A counter: its label at 50 % beside its check; the name goes to names.
    XCDriverLayout* buildCodeRow(XCSelectionOffer& offer, int captionId, const wchar_t* code,
                                 std::vector<XCWString>& names);

    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
    SelectionTypeSet mask;
    int selectionLimit;
    XCSelectionFlatList list;
};
