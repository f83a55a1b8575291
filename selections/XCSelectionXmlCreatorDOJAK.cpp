/*
 * Puts together a selection document of six sheets from row tables and a shared page builder. The
 * constructor sets the value row style once, and build then starts the document for the request,
 * builds the pages and writes them under the root. The power rows come from another creator's
 * table, so a change there shows up here too.
 */
#include "selections/XCSelectionXmlCreatorDOJAK.h"

#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"

namespace {

const int kDojakHarmonicOrders = 15;

// Current first, voltage second.
const XCSelectionHarmonicSetRow kDojakHarmonicTotalRows[] = {{L"ARMA", 809}, {L"ARMV", 808}};

} // namespace

// The table is passed without a length, so the closing -1 row has to stay last. Rows may share a
// caption: 21 and 22 both use 271 and differ by suffix, and the two rows of 55 differ by their
// last number, 1 and 2.
const XCSelectionAnalyserRowDef XCSelectionXmlCreatorDOJAK::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},
    {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},
    {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},
    {6, 169, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},
    {21, 271, L" (+)", AnalyserRowTwoColumn},
    {22, 271, L" (-)", AnalyserRowTwoColumn},
    {52, 32750, nullptr, AnalyserRowNumberedValue, 1},
    {55, 572, nullptr, AnalyserRowScadaState, 1},
    {55, 572, nullptr, AnalyserRowScadaState, 2},
    {-1, 0, nullptr, -1},
};

// The four (+) rows come before the four (-) rows, so a caption such as 566 occurs twice, as row
// 34 and as row 35. The -1 row ends the table here as well.
const XCSelectionRowDef XCSelectionXmlCreatorDOJAK::kEnergyRows[] = {
    {34, 566, L" (+)", -1},   {38, 567, L" (+)", -1},   {44, 568, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {35, 566, L" (-)", -1},   {39, 567, L" (-)", -1},
    {45, 568, L" (-)", -1},   {51, 32235, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorDOJAK::XCSelectionXmlCreatorDOJAK(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
}

XCSelectionXmlCreatorDOJAK::~XCSelectionXmlCreatorDOJAK() = default;

int XCSelectionXmlCreatorDOJAK::build(XmlDocument& document, const SelectionTypeSet& request) {
    // Runs before any page is built, since the request is given only here and the page builders
    // take none.
    XmlNode* root = pages.startDocument(document, request);
    // The sheets are built in their order.
    const XCSelectionSheet sheets[] = {
        {pages.buildGeneralPage(kGeneralRows, XCSelectionAnalyserPages::kFullValueStyle),
         L"ZAZE-var_general.png", 825},
        {pages.buildGeneralPage(XCSelectionXmlCreatorGUTIL::kPowerRows,
                                XCSelectionAnalyserPages::kFullValueStyle),
         L"ZAZE-var_power.png", 24534},
        {pages.buildCentredTotalsSheet(kEnergyRows), L"ZAZE-var_energy.png", 181},
        {pages.buildHarmonicPage(57, kDojakHarmonicOrders), L"SYSTEM-var_armonic_voltage.png", 808},
        {pages.buildHarmonicPage(56, kDojakHarmonicOrders), L"SYSTEM-var_armonic_current.png", 809},
        {pages.buildSpectrumPage(kDojakHarmonicTotalRows, 2), L"SYSTEM-var_armonic.png", 562},
    };
    // The 6 is written by hand and must equal the number of entries in sheets: a larger value
    // would reach past the array, a smaller one would leave out the last sheets.
    XCSelectionDocument::writeSheets(root, sheets, 6, pages.metrics());
    return 1;
}
