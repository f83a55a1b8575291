#pragma once

#include "selections/XCSelectionXmlCreatorRSLINEModule.h"

// The selection of a TEZUX module: sheets of its counters (487), digital
// inputs (570) and digital outputs (571), indexes 1-8 of each family; an
// index the module's table does not define is left out.
class XCSelectionXmlCreatorRSLINETEZUX : public XCSelectionXmlCreatorRSLINEModule {
public:
    XCSelectionXmlCreatorRSLINETEZUX(XCDriver* gateway, XCDriverRSLineModule* module,
                                     const XCDriverLayoutMetrics* metrics);
    ~XCSelectionXmlCreatorRSLINETEZUX() override;

    // The factory's create function.
    static XCSelectionXmlCreatorRSLINEModule* create(XCDriver* gateway, XCDriverRSLineModule* module,
                                                     const XCDriverLayoutMetrics* metrics);

    XCDriverLayoutHorizontal* buildModuleSelection(const SelectionTypeSet& mask) override;
};
