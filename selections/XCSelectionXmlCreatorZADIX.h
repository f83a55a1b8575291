#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the ZADIX power analyser: the general values
// and the powers (present value, maximum and minimum beside the labels,
// every row in all three, a variable that is not selectable shown
// disabled), the maximum demand by tariff, the energies by tariff with the
// total last, the voltage and current harmonics to order 50 with the
// neutral, for harmonic graph and table requests (bit 7) or quality events
// (bit 10) the distortion totals, the digital inputs and C counters, and the
// analog inputs, these captioned with the variables' own descriptions.
class XCSelectionXmlCreatorZADIX {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];
    static const XCSelectionRowDef kEnergyRows[];

    XCSelectionXmlCreatorZADIX(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorZADIX();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    // The sheets, each null when it offers nothing.
    XCDriverLayout* buildTableSheet();
    XCDriverLayout* buildPhaseTableSheet();
    XCDriverLayout* buildDemandSheet();
    XCDriverLayout* buildEnergyTariffSheet();
    XCDriverLayout* buildHarmonicSheet(bool voltage);
    XCDriverLayout* buildHarmonicTotalSheet();
    XCDriverLayout* buildDigitalInputSheet();
    XCDriverLayout* buildAnalogInputSheet();

    // The maximum demand by tariff: present values (0) or maxima (1).
    XCDriverLayout* buildDemandTariffBlock(int valueKind);
    // A row of the general and power sheets: the kind over I, MX and MN,
    // each with L1, L2, L3 and III; always a row.
    void buildPhaseRow(const SVariableData& record);
    // HZI, HZMX and HZMN under L1, each where it exists.
    void buildFrequencyRow(const SVariableData& record);
    // The label column beside the three value columns.
    XCDriverLayout* buildValuesPage();
    // Check boxes of the numbered variables 1 to 24 of the kind that are
    // offered, captioned with their descriptions.
    std::vector<XCDriverControl*> describedInputs(int kind, int valueKind);

    XCSelectionAnalyserPages pages;
};
