#pragma once

#include <cstddef>

#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;

// The variable selection of the FABIXH counter and timer indicators: a tab
// of the general values (a list), the status bits (a grid of three columns)
// and the alarms (a grid of four), each check captioned with the variable's
// own description.
class XCSelectionXmlCreatorFABIXH : public XCSelectionFlatCreator {
public:
    static const XCSelectionFlatSheet kSheets[];
    static const size_t kSheetCount;

    XCSelectionXmlCreatorFABIXH(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* buildGeneralSheet() { return buildSheet(0); }
    XCDriverLayout* buildStatusSheet() { return buildSheet(1); }
    XCDriverLayout* buildAlarmSheet() { return buildSheet(2); }
};
