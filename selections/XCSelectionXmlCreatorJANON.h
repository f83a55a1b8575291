#pragma once

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionXmlCreatorRSLINEModule.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCDriverRSLineModule;
class XmlDocument;

// The variable selection of the JANON modular analyser, stand-alone or as
// module 554 of a line of modules: the general sheet and the powers (I, MX
// and MN beside the labels; DO1 for SCADA and EVENT requests), the maximum
// demand and the energies in tabs of the totals and the tariffs T1 to T4,
// the voltage and current harmonics (orders 1-20 beside 21-40), for
// harmonic graph and table requests (bit 7) the distortion spectrum, the
// quality events and the counters C1 to C8, captioned with their own
// descriptions. The lines of the columns stand near the top.
//
// On a line every reference names the module through its line
// ("LINE.MOD.AET1"); stand-alone the module's name ("MOD.AET1").
class XCSelectionXmlCreatorJANON : public XCSelectionXmlCreatorRSLINEModule {
public:
    typedef XCSelectionRowRecord SVariableData;
    enum : int { kModuleCode = 554 };

    static const XCSelectionAnalyserRowDef kGeneralRows[];
    static const XCSelectionAnalyserRowDef kPowerRows[];
    static const XCSelectionRowDef kDemandRows[];
    static const XCSelectionRowDef kEnergyRows[];
    static const XCSelectionRowDef kQualityRows[];

    // Stand-alone: the module is the device itself.
    XCSelectionXmlCreatorJANON(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    // On the line of the line device (its name empty: the module's name
    // alone).
    XCSelectionXmlCreatorJANON(XCDriver* line, XCDriverRSLineModule* module,
                               const XCDriverLayoutMetrics* metrics);
    ~XCSelectionXmlCreatorJANON() override;

    // The module selection factory's creator of code 554: a creator on the
    // line, owned by the caller.
    static XCSelectionXmlCreatorRSLINEModule* create(XCDriver* line, XCDriverRSLineModule* module,
                                                     const XCDriverLayoutMetrics* metrics);

    // The module's groups in their tab, in the frame [G, vertical [G, tab
    // 100, G] 100, G]; without any group the tab is left out. Always a
    // layout, owned by the caller.
    XCDriverLayoutHorizontal* buildModuleSelection(const SelectionTypeSet& mask) override;

    // The stand-alone document: the root with the module's id and name, the
    // check images and the module selection. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);

    // The reference prefix: the line's name, ".", the module's name, or the
    // module's name alone for an empty line name.
    const XCWString& getReferencePrefix() const { return referencePrefix; }

private:
    XCDriverLayout* buildGeneralGroup();
    XCDriverLayout* buildPowerGroup();
    XCDriverLayout* buildDemandGroup();
    XCDriverLayout* buildEnergyGroup();
    XCDriverLayout* buildHarmonicsGroup(bool voltage);
    XCDriverLayout* buildSpectrumGroup();
    XCDriverLayout* buildQualityGroup();
    XCDriverLayout* buildCounterGroup();
    // The maximum demand row of the tariff (0: none): the present demand's
    // line and the maximum's, each of L1, L2, L3 and III and a toggle of
    // all four; only the present one is shown.
    void buildDemandRow(const SVariableData& record, int tariff);
    // The counter n under III of column I, captioned with its own
    // description.
    void buildCounterRow(int n);
    // The columns' frame, with or without the second header row.
    void setFrame(bool secondHeader);

    XCWString referencePrefix;
    XCSelectionAnalyserPages pages;
};

// Enters the JANON's module selection (code 554) in the process's module
// selection factory; a second entry is logged and refused. Run once at
// start-up with the other registrations.
void registerSelectionsJANONModule();
