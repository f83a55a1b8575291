#pragma once

#include "selections/XCSelectionXmlCreatorRSLINEModule.h"

// The selection of a PUNUD module (each of its four variants): sheets of its
// counters C1-C4 (487), digital inputs DI1-DI4 (570), digital outputs
// DO1-DO4 (571) and analogue inputs AII1-AII4 (540), each only when it
// offers a variable.
class XCSelectionXmlCreatorRSLINEPUNUD : public XCSelectionXmlCreatorRSLINEModule {
public:
    XCSelectionXmlCreatorRSLINEPUNUD(XCDriver* gateway, XCDriverRSLineModule* module,
                                     const XCDriverLayoutMetrics* metrics);
    ~XCSelectionXmlCreatorRSLINEPUNUD() override;

    // The factory's create function.
    static XCSelectionXmlCreatorRSLINEModule* create(XCDriver* gateway, XCDriverRSLineModule* module,
                                                     const XCDriverLayoutMetrics* metrics);

    XCDriverLayoutHorizontal* buildModuleSelection(const SelectionTypeSet& mask) override;
};
