#include "views/meters/XCViewXmlCreatorVAGAR.h"

#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const XCViewXmlCreatorMeter::PhaseBoxForm kVagarPhaseForm = {
    XCViewXmlCreatorVAGAR::kPhaseRows, false, false, {35495, 136, 137}};

} // namespace

// Rows 9 and 10 (active energy rate and frequency) only in the box of
// instantaneous values.
const XCViewXmlCreatorMeter::PhaseRow XCViewXmlCreatorVAGAR::kPhaseRows[] = {
    {1, 0, {342, 158, 159}, nullptr, nullptr, 0, false},
    {4, 0, {24510, 161, 162}, nullptr, nullptr, 0, false},
    {7, 0, {24535, 149, 150}, nullptr, nullptr, 0, false},
    {12, 0, {344, 143, 144}, nullptr, nullptr, 0, false},
    {11, 0, {345, 146, 147}, nullptr, nullptr, 0, false},
    {8, 0, {933, 38317, 38318}, nullptr, nullptr, 0, false},
    {14, 0, {133, 164, 165}, nullptr, nullptr, 0, false},
    {13, 0, {241, 140, 141}, nullptr, nullptr, 0, false},
    {40, 0, {271, 0, 0}, nullptr, nullptr, 0, false},
    {6, 0, {135, 0, 0}, nullptr, nullptr, 0, false},
    {-1, 0, {0, 0, 0}, nullptr, nullptr, 0, false},
};

const XCViewXmlCreatorMeter::EnergyRow XCViewXmlCreatorVAGAR::kEnergyRows[] = {
    {20, 25, 4, 0, 566, L" (+)"},   {21, 26, 4, 0, 568, L" (+)"},   {22, 27, 4, 0, 567, L" (+)"},
    {23, 28, 4, 0, 35517, L" (+)"}, {20, 25, 4, 1, 566, L" (-)"},   {21, 26, 4, 1, 568, L" (-)"},
    {22, 27, 4, 1, 567, L" (-)"},   {23, 28, 4, 1, 35517, L" (-)"}, {-1, -1, 0, 0, 0, nullptr},
};

// Each confirmation is the language text, given to the client as it reads.
const XCViewXmlCreatorMeter::ForceButton XCViewXmlCreatorVAGAR::kButtons[5] = {
    {32252, L"RESET_MAXIMUMS", 1.0, true, 36710, true, 20},
    {37589, L"RESET_MINIMUMS", 1.0, true, 36710, true, 20},
    {38751, L"RESET_PARTIAL_ENERGIES", 1.0, true, 33881, true, 20},
    {296, L"RESET_MAXIMUM_DEMAND", 1.0, true, 327, true, 20},
    {37632, L"RESET_TOTAL", 1.0, true, 36710, true, 20},
};

XCViewXmlCreatorVAGAR::XCViewXmlCreatorVAGAR(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorMeter(d, m, LookupTable) {}

XCDriverControl* XCViewXmlCreatorVAGAR::buildPhaseValuesBox(int kind, bool analog) {
    return XCViewXmlCreatorMeter::buildPhaseValuesBox(kVagarPhaseForm, kind, 8, analog);
}

XCDriverControl* XCViewXmlCreatorVAGAR::buildEnergyBox(bool analog) {
    const EnergyBoxForm form = {kEnergyRows, true, 181};
    return XCViewXmlCreatorMeter::buildEnergyBox(form, 0, analog);
}

void XCViewXmlCreatorVAGAR::buildBody(XmlNode* root, bool analog) {
    XCDriverLayout* instant = buildBoxPairRow(buildPhaseValuesBox(1, analog), buildEnergyBox(analog), 50);
    XCDriverLayout* extremes[2];
    for (int kind = 2; kind <= 3; ++kind) {
        XCDriverLayout* sheet = new XCDriverLayoutHorizontal(metrics);
        sheet->addGap(kSizeSymbol0);
        // Without a box the sheet keeps its gaps only.
        if (XCDriverControl* box = buildPhaseValuesBox(kind, analog))
            sheet->addControl(box, 100, true);
        sheet->addGap(kSizeSymbol0);
        extremes[kind - 2] = sheet;
    }
    const SheetLayout sheets[3] = {{instant, L"SYSTEM-var_instant.png", 138},
                                   {extremes[0], L"SYSTEM-var_maxim.png", 136},
                                   {extremes[1], L"SYSTEM-var_minim.png", 137}};
    XCDriverControl* tab = buildSheets(sheets, 3);

    XCDriverLayout* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    page->addGap(kSizeSymbol0);
    page->addControl(tab, 100, true);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(buildForceButtonsRow(kButtons, 5), kSizeSymbol0);
    page->addGap(kSizeSymbol0);
    XCDriverLayoutVertical outer(metrics);
    outer.addGap(kSizeSymbol0);
    outer.addOwnedLayout(page, 100);
    outer.addGap(kSizeSymbol0);
    outer.writeXml(root);
}
