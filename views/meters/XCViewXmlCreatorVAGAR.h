#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

// The view of the VAGAR meter: a tab of the instantaneous values with the
// energies, the maximum values and the minimum values (three-phase total
// only), under the status row and above five reset buttons. Variables are
// looked up in the device's table by their fields.
class XCViewXmlCreatorVAGAR : public XCViewXmlCreatorMeter {
public:
    static const PhaseRow kPhaseRows[];
    static const EnergyRow kEnergyRows[];
    static const ForceButton kButtons[5];

    XCViewXmlCreatorVAGAR(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;
    // The box of value kind 1, 2 or 3; null without a row.
    XCDriverControl* buildPhaseValuesBox(int kind, bool analog);
    XCDriverControl* buildEnergyBox(bool analog);
};
