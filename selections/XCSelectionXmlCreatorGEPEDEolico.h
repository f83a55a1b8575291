#pragma once

#include <vector>

#include "selections/XCSelectionXmlCreatorGEPED.h"

// The variable selection of the GEPEDEolico analyser (the GEPED analyser on
// its own TCP socket): the GEPED builders with another choice of sheets,
// the HXEVQ row in the main-values box, and a sheet of its harmonic and
// waveform variables ARMA, ARMV, FOXV and FOXA over the columns L1, L2, L3
// and III.
class XCSelectionXmlCreatorGEPEDEolico : public XCSelectionXmlCreatorGEPED {
public:
    XCSelectionXmlCreatorGEPEDEolico(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCSelectionXmlCreatorGEPEDEolico() override;

    // GARM (7) or GXFO (15): the harmonic and waveform sheet alone; else
    // TEVE (12): the event table alone; else the general sheet for EVENT,
    // SCADA, REPORT or ALL, and the harmonic and flicker sheets for REPORT
    // or ALL. 0 when no sheet has a row.
    int build(XmlDocument& document, const SelectionTypeSet& request) override;

    // Null unless the request has bit 7 or 15, or when no row is offered.
    XCDriverLayout* buildArmFoxSheet();

private:
    // The references of the harmonic and waveform sheet per column.
    std::vector<XCWString> columnIds[4];
};
