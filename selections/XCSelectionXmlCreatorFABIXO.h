#pragma once

#include <cstddef>

#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;

// The variable selection of the FABIXO speed and counter indicators: a tab
// of the general values, the status bits (a grid of three columns whose rows
// end at the last cell), the alarms (a grid of three) and the commands (a
// list without select-all check), each check captioned with the variable's
// own description.
class XCSelectionXmlCreatorFABIXO : public XCSelectionFlatCreator {
public:
    static const XCSelectionFlatSheet kSheets[];
    static const size_t kSheetCount;

    XCSelectionXmlCreatorFABIXO(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* buildGeneralSheet() { return buildSheet(0); }
    XCDriverLayout* buildStatusSheet() { return buildSheet(1); }
    XCDriverLayout* buildAlarmSheet() { return buildSheet(2); }
    XCDriverLayout* buildCommandSheet() { return buildSheet(3); }
};
