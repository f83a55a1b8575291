#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the DETI pulse-counter and digital-input sensor: a tab of flat lists, one check
// box per variable the device offers, captioned with the variable's description.
class XCSelectionXmlCreatorDETI {
public:
    static const XCSelectionFlatSheet kSheets[];
    static const size_t kSheetCount;

    XCSelectionXmlCreatorDETI(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorDETI();

    // selectionLimit: 1 when the client picks one variable, 50 when it may
    // pick several (XCSelectionFlatList::selectionLimitOf). Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request, int selectionLimit);

    XCDriverLayout* buildMeasuresPage();
    XCDriverLayout* buildAlarmsPage();
    XCDriverLayout* buildInputsPage();
    XCDriverLayout* buildCountersPage();

private:
    XCSelectionFlatList list;
};
