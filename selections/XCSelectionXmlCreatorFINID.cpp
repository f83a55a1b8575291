/*
 * Builds the selection document of a relay-meter as a fixed list of seven sheets and, in a second
 * class, its maximum/minimum selection. build hands the document and the request to the shared
 * page builder first, then calls the tab methods, which pass row tables and layout numbers to that
 * builder, and finally writes the sheets together. The general, power and maximum/minimum rows are
 * borrowed from the GUTIL classes, while the energy and protection rows are defined here. The
 * second class forwards its driver, metrics and rows to the shared maximum/minimum form.
 */
#include "selections/XCSelectionXmlCreatorFINID.h"

#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"
#include "selections/XCSelectionXmlCreatorMaxMinGUTIL.h"

namespace {

enum : int {
    kFinidHarmonicSplit = 16,
    kFinidHarmonicOrders = 31,
    kFinidHarmonicRows = 17,
    // Must equal the number of entries in finidProtectionRows, which has no end row and is passed
    // together with this count.
    kFinidProtectionRowCount = 3,
    // The protection rows start 15 % down the page.
    kFinidProtectionTop = 15,
    kFinidProtectionBit = 6
};

// Current first, voltage second.
const XCSelectionHarmonicSetRow kFinidDistortionRows[] = {{L"ARMA", 809}, {L"ARMV", 808}};

} // namespace

// The relay's meter is the compact meter of the GUTIL: the same general
// and power rows.
const XCSelectionAnalyserRowDef* const XCSelectionXmlCreatorFINID::finidGeneralRows =
    XCSelectionXmlCreatorGUTIL::kGeneralRows;
const XCSelectionAnalyserRowDef* const XCSelectionXmlCreatorFINID::finidPowerRows =
    XCSelectionXmlCreatorGUTIL::kPowerRows;

// Four text ids with (+), then the same four with (-) under other numbers. The table is passed
// without a count, so the row starting with -1 has to stay last.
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

// 57 selects the voltage harmonics and 56 the current ones. The other arguments are shared, so
// both sheets break at the same place: orders 1 to 16 beside 17 to 31.
XCDriverLayout* XCSelectionXmlCreatorFINID::buildHarmonicTab(bool voltage) {
    return pages.buildHarmonicSplitSheet(voltage ? 57 : 56, kFinidHarmonicSplit, kFinidHarmonicOrders,
                                         kFinidHarmonicRows);
}

XCDriverLayout* XCSelectionXmlCreatorFINID::buildHarmonicDistortionTab() {
    return pages.buildSpectrumPage(kFinidDistortionRows, 2);
}

XCDriverLayout* XCSelectionXmlCreatorFINID::buildProtectionTab() {
    // The bit is tested on the request held by pages, so startDocument has to receive the request
    // before this method runs, as build does.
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
    // The 7 has to match the length of the array above; a sheet added there without raising it
    // would not be passed on.
    XCSelectionDocument::writeSheets(root, sheets, 7, pages.metrics());
    return 1;
}

// The maximum/minimum rows of the same meter.
const XCSelectionMaxMinColumnsRow* const XCSelectionXmlCreatorMaxMinFINID::finidMaxMinRows =
    XCSelectionXmlCreatorMaxMinGUTIL::kRows;

XCSelectionXmlCreatorMaxMinFINID::XCSelectionXmlCreatorMaxMinFINID(XCDriver* device,
                                                                   const XCDriverLayoutMetrics* layoutMetrics)
    : driver(device), metrics(layoutMetrics) {}

XCSelectionXmlCreatorMaxMinFINID::~XCSelectionXmlCreatorMaxMinFINID() = default;

int XCSelectionXmlCreatorMaxMinFINID::build(XmlDocument& document) {
    return XCSelectionMaxMinForm::createColumnsXml(driver, metrics, document, finidMaxMinRows);
}
