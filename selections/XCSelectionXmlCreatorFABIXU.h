#pragma once

#include <cstddef>

#include "selections/XCSelectionFlatList.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;

// The variable selection of the FABIXU universal process indicators: the
// sheets of the FABIXH counters, with the process values (converter,
// temperature, electromotive force, resistance) on the general sheet.
class XCSelectionXmlCreatorFABIXU : public XCSelectionFlatCreator {
public:
    static const XCSelectionFlatSheet kSheets[];
    static const size_t kSheetCount;

    XCSelectionXmlCreatorFABIXU(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* buildGeneralSheet() { return buildSheet(0); }
    XCDriverLayout* buildStatusSheet() { return buildSheet(1); }
    XCDriverLayout* buildAlarmSheet() { return buildSheet(2); }
};
