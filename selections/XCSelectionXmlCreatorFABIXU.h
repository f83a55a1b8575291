#pragma once

#include <cstddef>

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the FABIXU universal process indicators: the
// sheets of the FABIXH counters, with the process values (converter,
// temperature, electromotive force, resistance) on the general sheet.
class XCSelectionXmlCreatorFABIXU {
public:
    static const XCSelectionFlatSheet kSheets[];
    static const size_t kSheetCount;

    XCSelectionXmlCreatorFABIXU(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorFABIXU();

    // The selection limit of the request: one variable for EVENT, SCADA and
    // REPORT requests, several for the others. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // selectionLimit: 1 when the client picks one variable (no select-all
    // check on the general sheet), 50 when it may pick several. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request, int selectionLimit);

    XCDriverLayout* buildGeneralSheet();
    XCDriverLayout* buildStatusSheet();
    XCDriverLayout* buildAlarmSheet();

private:
    XCSelectionFlatList list;
};
