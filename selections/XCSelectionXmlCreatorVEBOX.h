#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionRegulatorPages.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the VEBOX regulator: for graphs and tables the
// general and power sheets of its analyser, the odd voltage and current
// harmonics 3 to 13 beside their maxima and the twelve steps' switch
// counters; for harmonic-set requests the two harmonic sets alone.
class XCSelectionXmlCreatorVEBOX {
public:
    static const XCSelectionHarmonicSetRow kHarmonicSets[2];
    enum : int { kSteps = 12 };

    XCSelectionXmlCreatorVEBOX(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorVEBOX();

    // Always 1, also when the tab gets no sheet.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

private:
    // The sheets, each null without a row.
    XCDriverLayout* buildGeneralTab();
    XCDriverLayout* buildPowerTab();
    // The odd orders 3 to 13 of voltage (57) or current (56).
    XCDriverLayout* buildHarmonicsTab(int magnitude);
    XCDriverLayout* buildHarmonicSetsTab(const SelectionTypeSet& request);
    XCDriverLayout* buildCapacitorsTab();

    XCDriver* driver;
    XCSelectionRegulatorPages pages;
};
