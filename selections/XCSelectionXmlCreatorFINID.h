#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionMaxMinForm.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the FINID relay-meter: the general sheet (I,
// MX and MN beside the labels; maximum demand without minimum; the alarm
// output DO1 for SCADA and EVENT requests), the powers, the energy totals,
// the voltage and current harmonics (orders 1-16 beside 17-31), for
// harmonic graph and table requests (bit 7) the harmonic distortion
// totals, and for standard graph and table requests (bit 6) the
// protection sheet of the leakage currents and the trip output.
class XCSelectionXmlCreatorFINID {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef* const finidGeneralRows;
    static const XCSelectionAnalyserRowDef* const finidPowerRows;
    static const XCSelectionRowDef finidEnergyRows[];
    static const XCSelectionDigitalRowDef finidProtectionRows[];

    XCSelectionXmlCreatorFINID(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorFINID();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

    // The sheets, each null when it offers nothing (the protection sheet:
    // null unless bit 6 is asked).
    XCDriverLayout* buildGeneralTab();
    XCDriverLayout* buildPowerTab();
    XCDriverLayout* buildEnergyTab();
    XCDriverLayout* buildHarmonicTab(bool voltage);
    XCDriverLayout* buildHarmonicDistortionTab();
    XCDriverLayout* buildProtectionTab();

private:
    XCSelectionAnalyserPages pages;
};

// The maximum/minimum selection of the FINID: the label, maximum and
// minimum columns over its measures and powers of both signs and the
// maximum demands. Every variable that binds is offered.
class XCSelectionXmlCreatorMaxMinFINID {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionMaxMinColumnsRow* const finidMaxMinRows;

    XCSelectionXmlCreatorMaxMinFINID(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorMaxMinFINID();

    // Writes the document; always 1 (the root alone while the relay was
    // not read yet).
    int build(XmlDocument& document);

private:
    XCDriver* driver;
    const XCDriverLayoutMetrics* metrics;
};
