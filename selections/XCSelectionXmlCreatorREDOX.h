#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionTariffGrid.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;
struct XCSelectionHarmonicSetRow;

// The variable selection of the REDOX compact analyser: the general sheet
// (I, MX and MN beside the labels, always all three; maximum demand without
// minimum; the outputs DO1 to DO4 for SCADA and EVENT requests), the powers
// of both signs, the energies in a grid of the totals and tariffs T1 to T3,
// the voltage and current harmonics (orders 1-16 beside 17-31) and, for
// harmonic graph and table requests (bit 7), the distortion spectrum.
//
// The TOLOS selection is this one with its own energies and a few
// variations (XCSelectionXmlCreatorTOLOS); the tables below serve both.
class XCSelectionXmlCreatorREDOX {
public:
    typedef XCSelectionRowRecord SVariableData;

    static const XCSelectionAnalyserRowDef kGeneralRows[];
    // The distortion spectrum: ARMA (809), then ARMV (808).
    static const XCSelectionHarmonicSetRow kSpectrumRows[];
    enum : int { kSpectrumRowCount = 2 };

    XCSelectionXmlCreatorREDOX(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorREDOX();

    // Writes the document; always 1 (a tab without sheets when nothing is
    // offered).
    int build(XmlDocument& document, const SelectionTypeSet& request);

    // The energy grid of the table: per row the total and the tariffs 1 to
    // lastTariff, the cells under their own columns' headers, the total's
    // header (32312) last. Null without rows.
    static XCDriverLayout* buildEnergyGroup(XCSelectionAnalyserPages& pages, const XCSelectionRowDef* table,
                                            int lastTariff, const XCSelectionTariffGrid::Style& style);

private:
    XCDriverLayout* buildGeneralGroup();
    XCDriverLayout* buildPowerGroup();
    XCDriverLayout* buildEnergyGroup();
    XCDriverLayout* buildHarmonicsGroup(bool voltage);
    XCDriverLayout* buildSpectrumGroup();

    XCSelectionAnalyserPages pages;
};
