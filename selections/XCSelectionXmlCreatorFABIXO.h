#pragma once

#include <cstddef>

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the FABIXO speed and counter indicators: a tab
// of the general values, the status bits (a grid of three columns whose rows
// end at the last cell), the alarms (a grid of three) and the commands (a
// list without select-all check), each check captioned with the variable's
// own description.
class XCSelectionXmlCreatorFABIXO {
public:
    static const XCSelectionFlatSheet kSheets[];
    static const size_t kSheetCount;

    XCSelectionXmlCreatorFABIXO(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorFABIXO();

    // The selection limit of the request: one variable for EVENT, SCADA and
    // REPORT requests, several for the others. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // selectionLimit: 1 when the client picks one variable (no select-all
    // check on the general sheet), 50 when it may pick several. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request, int selectionLimit);

    XCDriverLayout* buildGeneralSheet();
    XCDriverLayout* buildStatusSheet();
    XCDriverLayout* buildAlarmSheet();
    XCDriverLayout* buildCommandSheet();

private:
    XCSelectionFlatList list;
};
