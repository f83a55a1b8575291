#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionRegulatorPages.h"
#include "selections/XCSelectionHarmonicSetsPage.h"

class XCDriver;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the BOKOS regulator: for graphs and tables the
// general, power and energy sheets, the voltage, current and capacitor
// current harmonics and the capacitor steps; for harmonic-set requests the
// harmonic sets alone.
class XCSelectionXmlCreatorBOKOS {
public:
    static const XCSelectionRowDef kGeneralRows[];
    static const XCSelectionRowDef kEnergyRows[];
    static const XCSelectionHarmonicSetRow kHarmonicSets[3];
    enum : int { kShownSteps = 14 };

    XCSelectionXmlCreatorBOKOS(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorBOKOS();

    // Always 1, also when the tab gets no sheet.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

private:
    XCDriver* driver;
    XCSelectionRegulatorPages pages;
};
