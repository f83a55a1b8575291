/*
 * Writes a selection document with up to three tab sheets. The request and the check images go
 * into the shared page builder first, then the three pages are built from it, two of them from the
 * row tables here. A page that comes back null gets no sheet, and the tab is written under the
 * root last.
 */
#include "selections/XCSelectionXmlCreatorMAMON.h"

#include "views/framework/XCDriverControlTab.h"

const XCSelectionRowDef XCSelectionXmlCreatorMAMON::kGeneralRows[] = {
    {0, 342, nullptr, -1}, {4, 135, nullptr, -1}, {5, 24510, nullptr, -1},
    {8, 347, nullptr, -1}, {-1, 0, nullptr, -1},
};

// The entry that starts with -1 closes the table, so new rows go before it.
const XCSelectionRowDef XCSelectionXmlCreatorMAMON::kPowerRows[] = {
    {9, 24535, L" (+)", -1}, {143, 933, L" (+)", -1}, {15, 241, L" (+)", -1},
    {17, 133, L" (+)", -1},  {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorMAMON::XCSelectionXmlCreatorMAMON(XCDriver* d, const XCDriverLayoutMetrics* metrics)
    : driver(d), pages(d, metrics) {}

XCSelectionXmlCreatorMAMON::~XCSelectionXmlCreatorMAMON() = default;

XCDriverLayout* XCSelectionXmlCreatorMAMON::buildGeneralPage() {
    return pages.buildTablePage(kGeneralRows);
}

XCDriverLayout* XCSelectionXmlCreatorMAMON::buildPowerPage() {
    return pages.buildRowsPage(kPowerRows);
}

XCDriverLayout* XCSelectionXmlCreatorMAMON::buildHarmonicCurrentPage() {
    return pages.buildHarmonicCurrentPage();
}

int XCSelectionXmlCreatorMAMON::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    // The builder keeps the request and the images as state, so both are set before the first page
    // is built.
    pages.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    pages.setImages(XCSelectionDocument::writeCheckImages(root));
    XCDriverLayout* general = buildGeneralPage();
    XCDriverLayout* power = buildPowerPage();
    XCDriverLayout* harmonics = buildHarmonicCurrentPage();
    XCDriverControlTab* tab = new XCDriverControlTab();
    if (general != nullptr)
        XCSelectionDocument::addSheet(*tab, general, L"MAMON-var_general.png", 825);
    if (power != nullptr)
        XCSelectionDocument::addSheet(*tab, power, L"MAMON-var_power.png", 24534);
    if (harmonics != nullptr)
        XCSelectionDocument::addSheet(*tab, harmonics, L"SYSTEM-var_armonic_current.png", 809);
    // With all three pages null, the tab is still written, just without sheets.
    XCSelectionDocument::writeTabFrame(root, tab, pages.metrics());
    return 1;
}
