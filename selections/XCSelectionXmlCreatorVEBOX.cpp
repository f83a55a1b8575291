/*
 * Chooses a set of sheets from bits of the request and writes them as one tab. createXml gives the
 * request and the check images to the shared pages object before it builds a sheet, and the small
 * build methods only pass that object their tables and numbers. An empty sheet list is still
 * written.
 */
#include "selections/XCSelectionXmlCreatorVEBOX.h"

#include <vector>

#include "selections/XCSelectionDocument.h"

namespace {

constexpr unsigned kVeboxAllBit = 6;
constexpr unsigned kVeboxHarmonicSetsBit = 7;
constexpr unsigned kVeboxQualityBit = 10;

} // namespace

const XCSelectionHarmonicSetRow XCSelectionXmlCreatorVEBOX::kHarmonicSets[2] = {
    {L"ARMA", 809},
    {L"ARMV", 808},
};

XCSelectionXmlCreatorVEBOX::XCSelectionXmlCreatorVEBOX(XCDriver* d, const XCDriverLayoutMetrics* metrics)
    : driver(d), pages(d, metrics) {}

XCSelectionXmlCreatorVEBOX::~XCSelectionXmlCreatorVEBOX() = default;

int XCSelectionXmlCreatorVEBOX::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    pages.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    pages.setImages(XCSelectionDocument::writeCheckImages(root));
    std::vector<XCSelectionSheet> sheets;
    // Bit 6 wins over the others: a request with bits 6 and 7 gets the five sheets here and no
    // harmonic-set sheet.
    if (request.test(kVeboxAllBit)) {
        // A braced list is evaluated from left to right, so the sheets are built in the order of
        // their tabs.
        sheets = {
            {buildGeneralTab(), L"SYSTEM-var_general.png", 3329},
            {buildPowerTab(), L"VEBOX-var_power.png", 24534},
            {buildHarmonicsTab(57), L"SYSTEM-var_armonic_voltage.png", 808},
            {buildHarmonicsTab(56), L"SYSTEM-var_armonic_current.png", 809},
            {buildCapacitorsTab(), L"SYSTEM-battery_connection.png", 34766},
        };
    } else if (request.test(kVeboxHarmonicSetsBit) || request.test(kVeboxQualityBit)) {
        // Quality requests alone find no harmonic set.
        sheets.push_back({buildHarmonicSetsTab(request), L"SYSTEM-var_armonic.png", 562});
    }
    XCSelectionDocument::writeSheets(root, sheets.data(), static_cast<int>(sheets.size()), pages.metrics());
    return 1;
}

XCDriverLayout* XCSelectionXmlCreatorVEBOX::buildGeneralTab() {
    return pages.buildGroupsPage(XCSelectionRegulatorPages::kAnalyserGeneralRows, 3, 25, 25,
                                 XCSelectionRegulatorPages::kAnalyserMagnitudeRows);
}

XCDriverLayout* XCSelectionXmlCreatorVEBOX::buildPowerTab() {
    return pages.buildGroupsPage(XCSelectionRegulatorPages::kPowerRows, 3, 25, 25);
}

XCDriverLayout* XCSelectionXmlCreatorVEBOX::buildHarmonicsTab(int magnitude) {
    return pages.buildOddHarmonicsPage(magnitude);
}

XCDriverLayout* XCSelectionXmlCreatorVEBOX::buildHarmonicSetsTab(const SelectionTypeSet& request) {
    // With bit 10 set and bit 7 clear this returns null, and createXml still lists the sheet with
    // that null layout.
    if (!request.test(kVeboxHarmonicSetsBit))
        return nullptr;
    // The 2 has to match the length of kHarmonicSets.
    return pages.buildHarmonicTotalsPage(kHarmonicSets, 2);
}

XCDriverLayout* XCSelectionXmlCreatorVEBOX::buildCapacitorsTab() {
    return pages.buildSwitchCountersPage([] { return static_cast<int>(kSteps); }, 138);
}
