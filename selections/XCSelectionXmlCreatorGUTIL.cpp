#include "selections/XCSelectionXmlCreatorGUTIL.h"

#include "selections/XCSelectionHarmonicSetsPage.h"

namespace {

enum : int {
    kGutilHarmonicSplit = 16,
    kGutilHarmonicOrders = 31,
    kGutilHarmonicRows = 17,
    kGutilTariffs = 2
};

// Current first, voltage second.
const XCSelectionHarmonicSetRow kGutilHarmonicTotalRows[] = {{L"ARMA", 809}, {L"ARMV", 808}};

} // namespace

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorGUTIL::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},          {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},          {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},        {6, 169, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},          {33, 33931, nullptr, AnalyserRowStandard},
    {23, 33929, L" (+)", AnalyserRowTwoColumn},      {31, 33930, L" (+)", AnalyserRowTwoColumn},
    {29, 39871, L" (+)", AnalyserRowTwoColumn},      {27, 39938, L" (+)", AnalyserRowTwoColumn},
    {24, 33929, L" (-)", AnalyserRowTwoColumn},      {32, 33930, L" (-)", AnalyserRowTwoColumn},
    {30, 39871, L" (-)", AnalyserRowTwoColumn},      {28, 39938, L" (-)", AnalyserRowTwoColumn},
    {55, 573, nullptr, AnalyserRowNumberedState, 1}, {-1, 0, nullptr, -1},
};

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorGUTIL::kPowerRows[] = {
    {9, 24535, L" (+)", AnalyserRowStandard},
    {11, 344, L" (+)", AnalyserRowStandard},
    {13, 345, L" (+)", AnalyserRowStandard},
    {15, 241, L" (+)", AnalyserRowStandard},
    {17, 133, L" (+)", AnalyserRowStandard},
    {19, 32961, L" (+)", AnalyserRowStandard},
    {10, 24535, L" (-)", AnalyserRowStandard},
    {12, 344, L" (-)", AnalyserRowStandard},
    {14, 345, L" (-)", AnalyserRowStandard},
    {16, 241, L" (-)", AnalyserRowStandard},
    {18, 133, L" (-)", AnalyserRowStandard},
    {20, 32961, L" (-)", AnalyserRowStandard},
    {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorGUTIL::kEnergyRows[] = {
    {34, 566, L" (+)", -1},   {44, 568, L" (+)", -1},    {38, 567, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {337, 38133, L" (+)", -1}, {137, 25010, L" (+)", -1},
    {35, 566, L" (-)", -1},   {45, 568, L" (-)", -1},    {39, 567, L" (-)", -1},
    {51, 32235, L" (-)", -1}, {338, 38133, L" (-)", -1}, {340, 25010, L" (-)", -1},
    {339, 666, nullptr, -1},  {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorGUTIL::XCSelectionXmlCreatorGUTIL(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
}

XCSelectionXmlCreatorGUTIL::~XCSelectionXmlCreatorGUTIL() = default;

XCDriverLayout* XCSelectionXmlCreatorGUTIL::buildTableSheet() {
    return pages.buildGeneralPage(kGeneralRows, XCSelectionAnalyserPages::kFullValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorGUTIL::buildPhaseTableSheet() {
    return pages.buildGeneralPage(kPowerRows, XCSelectionAnalyserPages::kFullValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorGUTIL::buildEnergyTab() {
    return pages.buildEnergyTab(kEnergyRows, kGutilTariffs);
}

XCDriverLayout* XCSelectionXmlCreatorGUTIL::buildHarmonicSheet(bool voltage) {
    return pages.buildHarmonicSplitSheet(voltage ? 57 : 56, kGutilHarmonicSplit, kGutilHarmonicOrders,
                                         kGutilHarmonicRows);
}

XCDriverLayout* XCSelectionXmlCreatorGUTIL::buildHarmonicTotalSheet() {
    return pages.buildSpectrumPage(kGutilHarmonicTotalRows, 2);
}

int XCSelectionXmlCreatorGUTIL::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // The sheets are built in their order.
    const XCSelectionSheet sheets[] = {
        {buildTableSheet(), L"GUTIL-var_general.png", 825},
        {buildPhaseTableSheet(), L"GUTIL-var_power.png", 24534},
        {buildEnergyTab(), L"GUTIL-var_energy.png", 181},
        {buildHarmonicSheet(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicSheet(false), L"SYSTEM-var_armonic_current.png", 809},
        {buildHarmonicTotalSheet(), L"SYSTEM-var_armonic.png", 562},
    };
    XCSelectionDocument::writeSheets(root, sheets, 6, pages.metrics());
    return 1;
}
