#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the VULIN temperature, humidity and light sensor: a tab of flat lists, one check
// box per variable the device offers, captioned with the variable's description.
class XCSelectionXmlCreatorVULIN {
public:
    static const XCSelectionFlatSheet kSheets[];
    static const size_t kSheetCount;

    XCSelectionXmlCreatorVULIN(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorVULIN();

    // selectionLimit: 1 when the client picks one variable, 50 when it may
    // pick several (XCSelectionFlatList::selectionLimitOf). Always 1.
    int createXml(XmlDocument& document, const SelectionTypeSet& request, int selectionLimit);

    XCDriverLayout* buildMeasuresPage();
    XCDriverLayout* buildAlarmsPage();

private:
    XCSelectionFlatList list;
};
