#include "views/meters/XCViewXmlCreatorNALAS.h"

#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

const XCViewXmlCreatorMeter::PhaseRow XCViewXmlCreatorNALAS::kNalasPhaseRows[] = {
    {1, 0, {342, 0, 0}, nullptr, L"VPN", 6, false},  {4, 0, {24510, 0, 0}, nullptr, L"A", 2, false},
    {7, 0, {24535, 0, 0}, nullptr, L"AP", 2, true},  {12, 0, {344, 0, 0}, nullptr, L"CP", 2, true},
    {11, 0, {345, 0, 0}, nullptr, L"IP", 2, true},   {13, 0, {241, 0, 0}, nullptr, L"VA", 2, true},
    {14, 0, {133, 0, 0}, nullptr, L"PF", 32, false}, {-1, 0, {0, 0, 0}, nullptr, nullptr, 0, false},
};

const XCViewXmlCreatorMeter::PhaseRow XCViewXmlCreatorNALAS::kKodaxPhaseRows[] = {
    {1, 0, {342, 0, 0}, nullptr, L"VPN", 6, false}, {4, 0, {24510, 0, 0}, nullptr, L"A", 2, false},
    {7, 0, {24535, 0, 0}, nullptr, L"AP", 2, true}, {12, 0, {344, 0, 0}, nullptr, L"CP", 2, true},
    {11, 0, {345, 0, 0}, nullptr, L"IP", 2, true},  {13, 0, {241, 0, 0}, nullptr, L"VA", 2, true},
    {14, 0, {133, 0, 0}, nullptr, L"PF", 6, false}, {6, 0, {135, 0, 0}, nullptr, L"HZ", 2, false},
    {-1, 0, {0, 0, 0}, nullptr, nullptr, 0, false},
};

const XCViewXmlCreatorMeter::EnergyRow XCViewXmlCreatorNALAS::kEnergyRows[] = {
    {20, 25, 4, 0, 566, L" (+)"}, {22, 27, 4, 0, 567, L" (+)"}, {21, 26, 4, 0, 568, L" (+)"},
    {20, 25, 4, 1, 566, L" (-)"}, {22, 27, 4, 1, 567, L" (-)"}, {21, 26, 4, 1, 568, L" (-)"},
    {-1, -1, 0, 0, 0, nullptr},
};

const XCViewXmlCreatorNALAS::Variant XCViewXmlCreatorNALAS::kNalas = {XCViewXmlCreatorNALAS::kNalasPhaseRows,
                                                                      3};
const XCViewXmlCreatorNALAS::Variant XCViewXmlCreatorNALAS::kKodax = {XCViewXmlCreatorNALAS::kKodaxPhaseRows,
                                                                      1};

XCViewXmlCreatorNALAS::XCViewXmlCreatorNALAS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorNALAS(d, m, kNalas) {}

XCViewXmlCreatorNALAS::XCViewXmlCreatorNALAS(XCDriver* d, const XCDriverLayoutMetrics* m,
                                             const Variant& variant)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled), m_variant(variant) {}

XCViewXmlCreatorKODAX::XCViewXmlCreatorKODAX(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorNALAS(d, m, kKodax) {}

XCDriverControl* XCViewXmlCreatorNALAS::buildPhaseValuesBox(bool analog) {
    const PhaseBoxForm form = {m_variant.phaseRows, false, true, {35495, 0, 0}};
    return XCViewXmlCreatorMeter::buildPhaseValuesBox(form, 1, 8, analog);
}

XCDriverControl* XCViewXmlCreatorNALAS::buildEnergyBox(bool analog) {
    const EnergyBoxForm form = {kEnergyRows, false, 181};
    return XCViewXmlCreatorMeter::buildEnergyBox(form, 0, analog);
}

void XCViewXmlCreatorNALAS::buildBody(XmlNode* root, bool analog) {
    XCDriverControl* phases = buildPhaseValuesBox(analog);
    XCDriverControl* energies = buildEnergyBox(analog);
    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(buildBoxPairRow(phases, energies, 50), 100);
    for (int i = 0; i < m_variant.trailingGaps; ++i)
        page.addGap(kSizeSymbol0);
    page.writeXml(root);
}
