#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

// The views of the NALAS and KODAX meters, twins that show the three-phase
// total only: a box of instantaneous values beside a box of energies, under
// the status row. The KODAX differs by its table (PF of type NORMAL, the
// frequency row) and one gap after the main row instead of three.
class XCViewXmlCreatorNALAS : public XCViewXmlCreatorMeter {
public:
    // What differs between the twins.
    struct Variant {
        const PhaseRow* phaseRows;
        int trailingGaps;
    };
    static const PhaseRow kNalasPhaseRows[];
    static const PhaseRow kKodaxPhaseRows[];
    static const EnergyRow kEnergyRows[];
    static const Variant kNalas;
    static const Variant kKodax;

    XCViewXmlCreatorNALAS(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;
    XCDriverControl* buildPhaseValuesBox(bool analog);
    XCDriverControl* buildEnergyBox(bool analog);

protected:
    XCViewXmlCreatorNALAS(XCDriver* device, const XCDriverLayoutMetrics* metrics, const Variant& variant);

private:
    const Variant& m_variant;
};

class XCViewXmlCreatorKODAX : public XCViewXmlCreatorNALAS {
public:
    XCViewXmlCreatorKODAX(XCDriver* device, const XCDriverLayoutMetrics* metrics);
};
