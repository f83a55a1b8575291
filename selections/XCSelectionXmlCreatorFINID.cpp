#include "selections/XCSelectionXmlCreatorFINID.h"

#include "selections/XCSelectionHarmonicSetsPage.h"

namespace {

enum : int {
    kFinidHarmonicSplit = 16,
    kFinidHarmonicOrders = 31,
    kFinidHarmonicRows = 17,
    kFinidProtectionRowCount = 3,
    // The protection rows start 15 % down the page.
    kFinidProtectionTop = 15,
    kFinidProtectionBit = 6
};

// Current first, voltage second.
const XCSelectionHarmonicSetRow kFinidDistortionRows[] = {{L"ARMA", 809}, {L"ARMV", 808}};

} // namespace

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorFINID::finidGeneralRows[] = {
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

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorFINID::finidPowerRows[] = {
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

const XCSelectionRowDef XCSelectionXmlCreatorFINID::finidEnergyRows[] = {
    {34, 566, L" (+)", -1},   {44, 568, L" (+)", -1},   {38, 567, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {35, 566, L" (-)", -1},   {45, 568, L" (-)", -1},
    {39, 567, L" (-)", -1},   {51, 32235, L" (-)", -1}, {-1, 0, nullptr, -1},
};

// AELI, AELD and the trip output DO0.
const XCSelectionDigitalRowDef XCSelectionXmlCreatorFINID::finidProtectionRows[] = {
    {7, -1, 32898},
    {69, -1, 32899},
    {55, 0, 32900},
};

XCSelectionXmlCreatorFINID::XCSelectionXmlCreatorFINID(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
}

XCSelectionXmlCreatorFINID::~XCSelectionXmlCreatorFINID() = default;

XCDriverLayout* XCSelectionXmlCreatorFINID::buildGeneralTab() {
    return pages.buildGeneralPage(finidGeneralRows, XCSelectionAnalyserPages::kFullValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorFINID::buildPowerTab() {
    return pages.buildGeneralPage(finidPowerRows, XCSelectionAnalyserPages::kFullValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorFINID::buildEnergyTab() {
    return pages.buildCentredTotalsSheet(finidEnergyRows);
}

XCDriverLayout* XCSelectionXmlCreatorFINID::buildHarmonicTab(bool voltage) {
    return pages.buildHarmonicSplitSheet(voltage ? 57 : 56, kFinidHarmonicSplit, kFinidHarmonicOrders,
                                         kFinidHarmonicRows);
}

XCDriverLayout* XCSelectionXmlCreatorFINID::buildHarmonicDistortionTab() {
    return pages.buildSpectrumPage(kFinidDistortionRows, 2);
}

XCDriverLayout* XCSelectionXmlCreatorFINID::buildProtectionTab() {
    if (!pages.offer().request().test(kFinidProtectionBit))
        return nullptr;
    return pages.buildDigitalRowsPage(finidProtectionRows, kFinidProtectionRowCount, kFinidProtectionTop);
}

int XCSelectionXmlCreatorFINID::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // The sheets are built in their order.
    const XCSelectionSheet sheets[] = {
        {buildGeneralTab(), L"FINID-var_general.png", 825},
        {buildPowerTab(), L"FINID-var_power.png", 24534},
        {buildEnergyTab(), L"FINID-var_energy.png", 181},
        {buildHarmonicTab(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicTab(false), L"SYSTEM-var_armonic_current.png", 809},
        {buildHarmonicDistortionTab(), L"SYSTEM-var_armonic.png", 562},
        {buildProtectionTab(), L"FINID-var_protection.png", 33895},
    };
    XCSelectionDocument::writeSheets(root, sheets, 7, pages.metrics());
    return 1;
}

const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinFINID::finidMaxMinRows[] = {
    {0, 342, nullptr, -1},    {1, 343, nullptr, -1},    {3, 346, nullptr, -1},    {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1},  {6, 169, nullptr, -1},    {8, 347, nullptr, -1},    {9, 24535, L" (+)", -1},
    {11, 344, L" (+)", -1},   {13, 345, L" (+)", -1},   {15, 241, L" (+)", -1},   {17, 133, L" (+)", -1},
    {19, 32961, L" (+)", -1}, {10, 24535, L" (-)", -1}, {12, 344, L" (-)", -1},   {14, 345, L" (-)", -1},
    {16, 241, L" (-)", -1},   {18, 133, L" (-)", -1},   {20, 32961, L" (-)", -1}, {33, 33931, nullptr, -1},
    {23, 33929, L" (+)", -1}, {31, 33930, L" (+)", -1}, {24, 33929, L" (-)", -1}, {32, 33930, L" (-)", -1},
    {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMaxMinFINID::XCSelectionXmlCreatorMaxMinFINID(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinFINID::~XCSelectionXmlCreatorMaxMinFINID() = default;

int XCSelectionXmlCreatorMaxMinFINID::build(XmlDocument& document) {
    return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, finidMaxMinRows);
}
