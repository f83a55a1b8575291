#pragma once

#include "selections/XCSelectionXmlCreatorRSLINEModule.h"

// The selection of a GIMAN module: one sheet (487) of its 20 counters, 1-10
// in the left column and 11-20 in the right one, shown only when both
// columns offer a counter. A module whose table lacks one of the 20 counters
// is not shown: buildModuleSelection logs it and returns null.
class XCSelectionXmlCreatorRSLINEGIMAN : public XCSelectionXmlCreatorRSLINEModule {
public:
    XCSelectionXmlCreatorRSLINEGIMAN(XCDriver* gateway, XCDriverRSLineModule* module,
                                     const XCDriverLayoutMetrics* metrics);
    ~XCSelectionXmlCreatorRSLINEGIMAN() override;

    // The factory's create function.
    static XCSelectionXmlCreatorRSLINEModule* create(XCDriver* gateway, XCDriverRSLineModule* module,
                                                     const XCDriverLayoutMetrics* metrics);

    XCDriverLayoutHorizontal* buildModuleSelection(const SelectionTypeSet& mask) override;
};
