#pragma once

#include <memory>

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionCircuits.h"
#include "selections/XCSelectionDocument.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// The variable selection of the TUJEK multi-circuit analyser (and of the
// REZI, its subclass): the device's voltages, frequency and digital outputs
// above a tab of the four circuits' currents and demands; the powers and
// the energies (each phase's split S1 to S3 and the total) in tabs of one
// page per circuit; the device's voltage harmonics and each circuit's
// current harmonics to order 15; and, for harmonic graph and table
// requests (bit 7), the harmonic totals. A circuit page names its circuit
// and shows its wiring: a single-phase circuit's columns are its three
// circuits "1S1", "2S1" and "3S1".
class XCSelectionXmlCreatorTUJEK {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kDeviceRows[];
    static const XCSelectionAnalyserRowDef kCircuitGeneralRows[];
    static const XCSelectionRowDef kCircuitEnergyRows[];

    XCSelectionXmlCreatorTUJEK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorTUJEK();

    // Writes the document; always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

private:
    typedef XCDriverLayout* (XCSelectionXmlCreatorTUJEK::*PageBuilder)(const XCWString& circuitKey);

    XCDriverLayout* buildGeneralSheet();
    XCDriverLayout* buildCircuitGeneralPage(const XCWString& circuitKey);
    XCDriverLayout* buildCircuitPowerPage(const XCWString& circuitKey);
    XCDriverLayout* buildCircuitEnergyPage(const XCWString& circuitKey);
    // The tab of the four circuits' pages of one builder; null when none
    // has a page.
    XCDriverLayout* buildCircuitTab(PageBuilder builder);
    // One energy row of one circuit: S1, S2, S3 and the total under column
    // I, the row toggle holding the splits.
    bool buildSplitEnergyRow(const SVariableData& row, const XCWString& circuitKey);
    // The digital output n, for SCADA requests only, captioned with the
    // row's texts and the number.
    bool buildNumberedStateRow(SVariableData& row, int number);
    // Orders 1 to 15 of the device's voltages (empty key) or of a
    // circuit's currents.
    XCDriverLayout* buildHarmonicPage(bool voltage, const XCWString& circuitKey);
    XCDriverLayout* buildCircuitHarmonicPage(const XCWString& circuitKey);
    XCDriverLayout* buildHarmonicTotalSheet();

    // The labels beside the I, MX and MN columns of the form's rows, the
    // columns captioned by the circuit's wiring.
    XCDriverLayout* buildValuesPage(bool singlePhase);
    // The page of a circuit's rows under its heading; null without rows.
    XCDriverLayout* circuitPage(int index, XCDriverLayout* rows);

    XCSelectionAnalyserPages pages;
    std::unique_ptr<XCSelectionCircuits> circuits;
};
