#include "selections/XCSelectionXmlCreatorPANAD.h"

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorPANAD::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},
    {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},
    {7, 546, nullptr, AnalyserRowStandard},
    {21, 271, L" (+)", AnalyserRowTwoColumn},
    {22, 271, L" (-)", AnalyserRowTwoColumn},
    {52, 32750, nullptr, AnalyserRowNumberedValue, 1},
    {55, 572, nullptr, AnalyserRowScadaStateNumberText, 1},
    {55, 572, nullptr, AnalyserRowScadaStateNumberText, 2},
    {-1, 0, nullptr, -1},
};

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorPANAD::kPowerRows[] = {
    {9, 24535, L" (+)", AnalyserRowStandard},
    {11, 344, L" (+)", AnalyserRowStandard},
    {13, 345, L" (+)", AnalyserRowStandard},
    {15, 241, L" (+)", AnalyserRowStandard},
    {17, 133, L" (+)", AnalyserRowStandard},
    {10, 24535, L" (-)", AnalyserRowStandard},
    {12, 344, L" (-)", AnalyserRowStandard},
    {14, 345, L" (-)", AnalyserRowStandard},
    {16, 241, L" (-)", AnalyserRowStandard},
    {18, 133, L" (-)", AnalyserRowStandard},
    {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorPANAD::kEnergyRows[] = {
    {34, 566, L" (+)", -1},   {38, 567, L" (+)", -1},   {44, 568, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {35, 566, L" (-)", -1},   {39, 567, L" (-)", -1},
    {45, 568, L" (-)", -1},   {51, 32235, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorPANAD::XCSelectionXmlCreatorPANAD(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
}

XCSelectionXmlCreatorPANAD::~XCSelectionXmlCreatorPANAD() = default;

int XCSelectionXmlCreatorPANAD::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // The sheets are built in their order.
    const XCSelectionSheet sheets[] = {
        {pages.buildGeneralPage(kGeneralRows, XCSelectionAnalyserPages::kFullValueStyle),
         L"PANAD-var_general.png", 825},
        {pages.buildGeneralPage(kPowerRows, XCSelectionAnalyserPages::kFullValueStyle),
         L"PANAD-var_power.png", 24534},
        {pages.buildEnergyQuarterSheet(kEnergyRows), L"PANAD-var_energy.png", 181},
    };
    XCSelectionDocument::writeSheets(root, sheets, 3, pages.metrics());
    return 1;
}
