#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

// The view of the SUKUS energy meters (RITAL, BINAN, JIHUK, FUZA, LUPUD and
// the TCP containers of the first three): the phase box, the energies per
// tariff, the counters or else the tariff input, and three force buttons.
class XCViewXmlCreatorSUKUS : public XCViewXmlCreatorMeter {
public:
    static const PhaseRow kPhaseRows[];
    static const EnergyRow kEnergyRows[];
    static const ForceButton kButtons[3];

    XCViewXmlCreatorSUKUS(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;
    // L1 and III on a RITAL (or its TCP container), else all four phases.
    XCDriverControl* buildPhaseValuesBox(bool analog);
    // The box of tariff 0 alone (with text 181 after its empty caption), or
    // a tab of the tariffs' boxes in a box captioned 181; null for none.
    XCDriverControl* buildEnergyTabs(bool analog);
    // The counters C<first>.. as label and value rows; null for none.
    XCDriverControl* buildCountersBox(int first, int count);
    // The inputs DI<first>.. as tariff displays; null for none.
    XCDriverControl* buildTariffInputBox(int first, int count);
    // The caption of the sheet of tariff: text 622 filled with the tariff,
    // at most 15 characters.
    static XCWString tariffSheetCaption(int tariff);

private:
    // Whether prefix + index binds and the device reports it enabled; its
    // reference in any case.
    bool boundIndexed(const wchar_t* prefix, int index, XCWString& reference);
};
