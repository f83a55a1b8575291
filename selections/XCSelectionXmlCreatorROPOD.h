#pragma once

#include <functional>

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionRegulatorPages.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the ROPOD regulator: every sheet is built for
// every request and holds what the request's types offer: the general
// sheet with the energy counters, the power sheet, the voltage and current
// harmonics 1 to 20 per phase with their maxima, the harmonic sets (for
// harmonic-set requests only) and the switch counters of the regulator's
// steps.
class XCSelectionXmlCreatorROPOD {
public:
    static const XCSelectionHarmonicSetRow kHarmonicSets[4];

    // The step count is the ROPOD's own (none when the driver is not one).
    XCSelectionXmlCreatorROPOD(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    // The step count from elsewhere, asked before every step.
    XCSelectionXmlCreatorROPOD(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                               std::function<int()> stepCount);
    virtual ~XCSelectionXmlCreatorROPOD();

    // Always 1, also when the tab gets no sheet.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

private:
    // The sheets, each null without a row.
    XCDriverLayout* buildGeneralTab();
    XCDriverLayout* buildPowerTab();
    // Orders 1 to 20 of voltage (57) or current (56) per phase.
    XCDriverLayout* buildHarmonicsTab(int magnitude);
    XCDriverLayout* buildHarmonicSetsTab(const SelectionTypeSet& request);
    XCDriverLayout* buildCapacitorsTab();

    XCDriver* driver;
    XCSelectionRegulatorPages pages;
    std::function<int()> steps;
};
