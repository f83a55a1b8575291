#include "selections/XCSelectionXmlCreatorGEPEDEolico.h"

#include "foundation/xml/XmlDocument.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

enum : unsigned { kWindHarmonics = 7, kWindEventTable = 12, kWindWaveform = 15 };

const XCGepedGridRowDef kArmFoxRows[] = {
    {{{809, nullptr}}, L"ARMA1|ARMA2|ARMA3|ARMA4", 0},
    {{{808, nullptr}}, L"ARMV1|ARMV2|ARMV3|ARMV4", 0},
    {{{33075, nullptr}}, L"FOXV1|FOXV2|FOXV3|FOXV4", 0},
    {{{33076, nullptr}}, L"FOXA1|FOXA2|FOXA3|FOXA4", 0},
};

const XCGepedGridStyle kArmFoxStyle = {
    50,   50,    4,    {25, 25, 25, 25}, {{0, L"L1"}, {0, L"L2"}, {0, L"L3"}, {0, L"III"}}, false, false,
    true, false, false};

} // namespace

XCSelectionXmlCreatorGEPEDEolico::XCSelectionXmlCreatorGEPEDEolico(XCDriver* d,
                                                                   const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorGEPED(d, metrics, true) {}

XCSelectionXmlCreatorGEPEDEolico::~XCSelectionXmlCreatorGEPEDEolico() {}

int XCSelectionXmlCreatorGEPEDEolico::build(XmlDocument& document, const SelectionTypeSet& request) {
    setRequest(request);
    XCSelectionDocument::createRoot(document, driver);
    const uint32_t low = request.lowWord();
    const auto has = [low](unsigned bit) { return (low & (1u << bit)) != 0; };
    XCDriverLayout* pages[5] = {};
    if (has(kWindHarmonics) || has(kWindWaveform)) {
        pages[3] = buildArmFoxSheet();
    } else if (has(kWindEventTable)) {
        pages[4] = buildEventTablePage();
    } else {
        if (has(2) || has(4) || has(5) || has(6))
            pages[0] = buildGeneralPage();
        if (has(5) || has(6)) {
            pages[1] = buildHarmonicsPage();
            pages[2] = buildFlickerDistortionPage();
        }
    }
    const bool harmonic = has(kWindHarmonics);
    const Sheet sheets[] = {
        {pages[0], L"SYSTEM-var_general.png", {{3329, nullptr}}},
        {pages[1], L"SYSTEM-harmonic.png", {{562, nullptr}}},
        {pages[2], L"SYSTEM-var_general.png", {{825, nullptr}}},
        {pages[3],
         harmonic ? L"SYSTEM-harmonic.png" : L"SYSTEM-graph_line.png",
         {{harmonic ? 562 : 33078, nullptr}}},
        {pages[4], L"SYSTEM-events_graph.png", {{32680, nullptr}}},
    };
    return writeSheets(document, sheets, 5);
}

XCDriverLayout* XCSelectionXmlCreatorGEPEDEolico::buildArmFoxSheet() {
    if (!requestedTypes.test(kWindHarmonics) && !requestedTypes.test(kWindWaveform))
        return nullptr;
    for (std::vector<XCWString>& list : columnIds)
        list.clear();
    XCDriverLayout* grid = buildTableGrid(kArmFoxRows, 4, kArmFoxStyle, columnIds);
    if (grid == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(viewMetrics);
    strip->addGap(10);
    strip->addOwnedLayout(grid, 80);
    strip->addGap(10);
    return strip;
}
