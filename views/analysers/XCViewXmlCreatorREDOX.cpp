#include "views/analysers/XCViewXmlCreatorREDOX.h"

#include <cwchar>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView RV;

// The boxes of the measure pages with their weights; a null box is the
// alarm lamps.
struct RedoxBox {
    RV::BoxLayout box;
    int weight;
};
const RedoxBox kRedoxLeftBoxes[] = {
    {{24560, RV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)}, 5},
    {{24510, RV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)}, 4},
    {{35700, RV::PageInstant, nullptr, 0}, 5},
    {{571, RV::PageInstant, ANALYSER_ROWS(kCompactDigitalOutputRows)}, 5},
    {{570, RV::PageInstant, ANALYSER_ROWS(kCompactDigitalInputRows)}, 3},
};
const RedoxBox kRedoxRightBoxes[] = {
    {{32269, RV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)}, 8},
    {{32268, RV::PageAll, ANALYSER_ROWS(kAnalyserGeneratedPowerRows)}, 8},
    {{32962, RV::PageInstant, ANALYSER_ROWS(kCompactQuadrantRows)}, 3},
    {{32342, RV::PageInstant | RV::PageMaximum, ANALYSER_ROWS(kCompactDemandRows)}, 6},
    {{32343, RV::PageInstant | RV::PageMaximum, ANALYSER_ROWS(kCompactGeneratedDemandRows)}, 5},
};
const RV::BoxLayout& kRedoxDigitalOutputBox = kRedoxLeftBoxes[3].box;
const RV::BoxLayout& kRedoxQuadrantBox = kRedoxRightBoxes[2].box;

// The energy columns: consumed (32271) and generated (32270) energies.
const RV::EnergyEntry kRedoxEnergies[] = {
    {L"AE", 24500, 32271},  {L"IE", 167, 32271},  {L"CE", 168, 32271},  {L"VAE", 32234, 32271},
    {L"NAE", 24500, 32270}, {L"NIE", 167, 32270}, {L"NCE", 168, 32270}, {L"NVAE", 32234, 32270},
};

} // namespace

XCViewXmlCreatorREDOX::XCViewXmlCreatorREDOX(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorREDOX::~XCViewXmlCreatorREDOX() = default;

int XCViewXmlCreatorREDOX::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorREDOX::writeModelPrelude(XmlNode* root) {
    writeStatusImages(root, statusImages);
}

void XCViewXmlCreatorREDOX::buildTextView(XmlNode* root) {
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasurePage(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasurePage(2), L"SYSTEM-var_minim.png", 137},
        {buildEnergyPage(), L"SYSTEM-var_energy.png", 181},
        {buildCostPage(3, 20), L"SYSTEM-cost_16.png", 25010},
        {buildHarmonicColumnsPage(57, 31, 16, true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicColumnsPage(56, 31, 16, true), L"SYSTEM-var_armonic_current.png", 809},
    };
    writeTabView(root, buildSheets(sheets, 7), newSpacedResetRow());
}

XCDriverLayout* XCViewXmlCreatorREDOX::buildMeasurePage(int page) {
    std::vector<XCDriverControl*> left, right;
    std::vector<int> leftWeights, rightWeights;
    for (const RedoxBox& entry : kRedoxLeftBoxes) {
        XCDriverControl* built = nullptr;
        if (!entry.box.rows) {
            if (page == 0)
                built = buildStateLampBox(entry.box.captionId, 368, 4, statusImages[StatusGreen],
                                          statusImages[StatusRed], kSizeSymbol1);
        } else {
            built = buildBoxFromTable(entry.box, page);
        }
        if (built) {
            left.push_back(built);
            leftWeights.push_back(entry.weight);
        }
    }
    for (const RedoxBox& entry : kRedoxRightBoxes)
        if (XCDriverControl* built = buildBoxFromTable(entry.box, page)) {
            right.push_back(built);
            rightWeights.push_back(entry.weight);
        }
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, leftWeights, right, rightWeights, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16), kSizeSymbol1);
}

XCDriverLayout* XCViewXmlCreatorREDOX::buildEnergyPage() {
    const int count = static_cast<int>(sizeof(kRedoxEnergies) / sizeof(kRedoxEnergies[0]));
    std::vector<XCDriverLayout*> columns;
    const struct {
        int tariff;
        bool captions;
    } order[] = {{0, true}, {1, false}, {2, false}, {3, false}, {0, false}};
    for (const auto& c : order)
        if (XCDriverLayout* column = buildEnergyColumn(kRedoxEnergies, count, c.tariff, c.captions))
            columns.push_back(column);
    return buildEnergyColumnsPage(columns);
}

void XCViewXmlCreatorREDOX::buildAnalogView(XmlNode* root) {
    XCDriverControl* bars[CompactBarCount];
    for (int i = 0; i < CompactBarCount; ++i)
        bars[i] = buildBarBoxFromTable(kCompactBarBoxes[i]);
    XCDriverControl* pairs[CompactPairCount];
    for (int i = 0; i < CompactPairCount; ++i)
        pairs[i] = buildPairBarBoxFromTable(kCompactPairBoxes[i]);
    int voltageRows = 0;
    int currentRows = 0;
    XCDriverControl* voltageHarmonics = buildHarmonicBarBox(57, 31, 808, L"VI1", voltageRows);
    XCDriverControl* currentHarmonics = buildHarmonicBarBox(56, 31, 809, L"AI1", currentRows);
    XCDriverControl* digitalOutputs = buildBoxFromTable(kRedoxDigitalOutputBox, 0);
    XCDriverControl* quadrant = buildBoxFromTable(kRedoxQuadrantBox, 0);
    const SheetLayout sheets[] = {{buildEnergyPage(), L"SYSTEM-var_energy.png", 181},
                                  {buildCostPage(3, 20), L"SYSTEM-cost_16.png", 25010}};
    XCDriverControl* tab = buildSheets(sheets, 2);

    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent({bars[CompactBarPhaseVoltage], bars[CompactBarLineVoltage],
                                       bars[CompactBarVoltageDistortion]},
                                      false),
                    3, 0, 5});
    rows.push_back(
        {buildRowOfPresent(
             {bars[CompactBarCurrent], bars[CompactBarNeutral], bars[CompactBarCurrentDistortion]}, false),
         3, 0, 5});
    rows.push_back(
        {buildRowOfPresent({bars[CompactBarFrequency], bars[CompactBarAnalogInput], quadrant}, false), 2, 0,
         5});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairActive], pairs[CompactPairCapacitive]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairInductive], pairs[CompactPairApparent]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairPowerFactor], pairs[CompactPairCosPhi]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairDemandActive], pairs[CompactPairDemandApparent]}, true), 2, 0,
         6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairDemandCapacitive], pairs[CompactPairDemandInductive]}, true), 2,
         0, 6});
    rows.push_back({buildPaddedBox(bars[CompactBarDemandCurrent], 25, 50, 25), 4, 0, 6});
    rows.push_back({buildPaddedBox(voltageHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(currentHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(digitalOutputs, 25, 50, 25), 0, 4, 5});
    rows.push_back({buildPaddedBox(tab, kSizeSymbol0, 100, kSizeSymbol0), 0, 14, 16});
    writeAnalogRows(root, rows);
}
