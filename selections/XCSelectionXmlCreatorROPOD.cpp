/*
 * Builds the six sheets of a regulator's variable selection and writes them under one XML root.
 * The page builder, pages, does the layout work and carries the request and the check images, so
 * createXml hands it both before a tab is built. The capacitor sheet also depends on steps, a
 * function that supplies the step count when called.
 */
#include "selections/XCSelectionXmlCreatorROPOD.h"

#include <utility>

#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "selections/XCSelectionDocument.h"

namespace {

constexpr unsigned kRopodHarmonicSetsBit = 7;

} // namespace

// The last two rows repeat the first two with the MX part added. The row count is passed as a
// plain 4 in buildHarmonicSetsTab and has to follow this array.
const XCSelectionHarmonicSetRow XCSelectionXmlCreatorROPOD::kHarmonicSets[4] = {
    {L"ARMA", 809},
    {L"ARMV", 808},
    {L"ARMA", 809, L"MX", 338},
    {L"ARMV", 808, L"MX", 338},
};

XCSelectionXmlCreatorROPOD::XCSelectionXmlCreatorROPOD(XCDriver* d, const XCDriverLayoutMetrics* metrics)
    : driver(d), pages(d, metrics) {
    // The cast is done once and the pointer captured, so the driver must outlive this object. The
    // count itself is read at each call, not fixed here.
    const XCDriverDeviceROPOD* ropod = dynamic_cast<const XCDriverDeviceROPOD*>(d);
    steps = [ropod] { return ropod != nullptr ? ropod->getStepCount() : 0; };
}

XCSelectionXmlCreatorROPOD::XCSelectionXmlCreatorROPOD(XCDriver* d, const XCDriverLayoutMetrics* metrics,
                                                       std::function<int()> stepCount)
    : driver(d), pages(d, metrics), steps(std::move(stepCount)) {}

XCSelectionXmlCreatorROPOD::~XCSelectionXmlCreatorROPOD() = default;

int XCSelectionXmlCreatorROPOD::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    pages.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    // The image ids exist only after they are written under the root, and the builders below work
    // with them.
    pages.setImages(XCSelectionDocument::writeCheckImages(root));
    // Every builder runs: what the request's types offer decides what the
    // sheets hold; the harmonic sets are for harmonic-set requests only.
    const XCSelectionSheet sheets[] = {
        {buildGeneralTab(), L"SYSTEM-var_general.png", 3329},
        {buildPowerTab(), L"VEBOX-var_power.png", 24534},
        {buildHarmonicsTab(57), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsTab(56), L"SYSTEM-var_armonic_current.png", 809},
        {buildHarmonicSetsTab(request), L"SYSTEM-var_armonic.png", 562},
        {buildCapacitorsTab(), L"SYSTEM-battery_connection.png", 34766},
    };
    // The 6 is the length of sheets and must change with it. Entries whose layout is null are
    // passed along too.
    XCSelectionDocument::writeSheets(root, sheets, 6, pages.metrics());
    return 1;
}

XCDriverLayout* XCSelectionXmlCreatorROPOD::buildGeneralTab() {
    return pages.buildGroupsPage(XCSelectionRegulatorPages::kAnalyserGeneralRows, 3, 25, 25);
}

XCDriverLayout* XCSelectionXmlCreatorROPOD::buildPowerTab() {
    return pages.buildGroupsPage(XCSelectionRegulatorPages::kPowerRows, 3, 25, 25);
}

XCDriverLayout* XCSelectionXmlCreatorROPOD::buildHarmonicsTab(int magnitude) {
    return pages.buildPhaseHarmonicsSheet(magnitude);
}

XCDriverLayout* XCSelectionXmlCreatorROPOD::buildHarmonicSetsTab(const SelectionTypeSet& request) {
    // Without this bit the sheet's entry stays in the array with a null layout.
    if (!request.test(kRopodHarmonicSetsBit))
        return nullptr;
    return pages.buildHarmonicSetsPage(kHarmonicSets, 4);
}

XCDriverLayout* XCSelectionXmlCreatorROPOD::buildCapacitorsTab() {
    // Passes the function instead of a number, which leaves the moment of asking to the page
    // builder.
    return pages.buildSwitchCountersPage(steps, 38306);
}
