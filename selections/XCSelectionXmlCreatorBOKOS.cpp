/*
 * Writes the variable selection of one regulator as a tab of sheets, picked by the bits of the
 * request. createXml() hands the request and the check images to the shared page builder, collects
 * the pages with their icon and caption, and adds to the tab those that did not come back null.
 * The row tables defined here feed page builders and end with a row of kind -1, while the harmonic
 * set table has a fixed length. The table of maxima and minima belongs to another class and is not
 * read by createXml().
 */
#include "selections/XCSelectionXmlCreatorBOKOS.h"

#include "selections/XCSelectionXmlCreatorMaxMinBOKOS.h"

#include "views/framework/XCDriverControlTab.h"

namespace {

constexpr unsigned kBokosAllBit = 6;
constexpr unsigned kBokosHarmonicSetsBit = 7;
constexpr unsigned kBokosQualityBit = 10;

} // namespace

const XCSelectionRowDef XCSelectionXmlCreatorBOKOS::kGeneralRows[] = {
    {0, 342, nullptr, -1},     {1, 343, nullptr, -1},     {3, 346, nullptr, -1}, {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1},   {6, 169, nullptr, -1},     {8, 347, nullptr, -1}, {254, 34470, nullptr, -1},
    {255, 34907, nullptr, -1}, {256, 34908, nullptr, -1}, {7, 574, nullptr, -1}, {-1, 0, nullptr, -1},
};

// Rows 34 and 35 share caption 566, so the appended (+) or (-) is what tells the two directions
// apart; the same holds for 38 and 39, and for 44 and 45.
const XCSelectionRowDef XCSelectionXmlCreatorBOKOS::kEnergyRows[] = {
    {34, 566, L" (+)", -1}, {38, 567, L" (+)", -1}, {44, 568, L" (+)", -1}, {35, 566, L" (-)", -1},
    {39, 567, L" (-)", -1}, {45, 568, L" (-)", -1}, {-1, 0, nullptr, -1},
};

// There is no end row here: the count 3 is passed along with the table and has to follow its
// length.
const XCSelectionHarmonicSetRow XCSelectionXmlCreatorBOKOS::kHarmonicSets[3] = {
    {L"ARMA", 809},
    {L"ARMV", 808},
    {L"ARMAC", 34727},
};

// The maxima and minima of the general magnitudes, then of the powers of
// both directions.
const XCSelectionMaxMinColumnsRow XCSelectionXmlCreatorMaxMinBOKOS::kRows[] = {
    {0, 342, nullptr, -1},     {1, 343, nullptr, -1},     {3, 346, nullptr, -1},    {4, 135, nullptr, -1},
    {5, 24510, nullptr, -1},   {6, 169, nullptr, -1},     {8, 347, nullptr, -1},    {254, 34470, nullptr, -1},
    {255, 34907, nullptr, -1}, {256, 34908, nullptr, -1}, {7, 574, nullptr, -1},    {9, 24535, L" (+)", -1},
    {11, 344, L" (+)", -1},    {13, 345, L" (+)", -1},    {15, 241, L" (+)", -1},   {17, 133, L" (+)", -1},
    {19, 32961, L" (+)", -1},  {10, 24535, L" (-)", -1},  {12, 344, L" (-)", -1},   {14, 345, L" (-)", -1},
    {16, 241, L" (-)", -1},    {18, 133, L" (-)", -1},    {20, 32961, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorBOKOS::XCSelectionXmlCreatorBOKOS(XCDriver* d, const XCDriverLayoutMetrics* metrics)
    : driver(d), pages(d, metrics) {}

XCSelectionXmlCreatorBOKOS::~XCSelectionXmlCreatorBOKOS() = default;

int XCSelectionXmlCreatorBOKOS::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    // The request and the images have to be set before a page is built, and the images need the
    // root node they are written to.
    pages.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    pages.setImages(XCSelectionDocument::writeCheckImages(root));
    struct Sheet {
        XCDriverLayout* page;
        const wchar_t* icon;
        int captionId;
    };
    std::vector<Sheet> sheets;
    // This bit wins: when it is set together with the harmonic sets bit, the harmonic sets sheet
    // is not built.
    if (request.test(kBokosAllBit)) {
        sheets = {
            {pages.buildGroupsPage(kGeneralRows, 2, 34, 33), L"SYSTEM-var_general.png", 3329},
            {pages.buildGroupsPage(XCSelectionRegulatorPages::kPowerRows, 3, 25, 25), L"BOKOS-var_power.png",
             24534},
            {pages.buildEnergyPage(kEnergyRows), L"BOKOS-var_energy.png", 181},
            {pages.buildHarmonicPage(57), L"SYSTEM-var_armonic_voltage.png", 808},
            {pages.buildHarmonicPage(56), L"SYSTEM-var_armonic_current.png", 809},
            {pages.buildHarmonicPage(252), L"SYSTEM-var_armonic_current.png", 34727},
            {pages.buildCapacitorPage(kShownSteps), L"SYSTEM-battery_connection.png", 34470},
        };
    } else if (request.test(kBokosHarmonicSetsBit) || request.test(kBokosQualityBit)) {
        // Quality requests alone find no harmonic set.
        if (request.test(kBokosHarmonicSetsBit))
            sheets.push_back({pages.buildHarmonicSetsPage(kHarmonicSets, 3), L"SYSTEM-var_armonic.png", 562});
    }
    XCDriverControlTab* tab = new XCDriverControlTab();
    // A null page is dropped together with its icon and caption; the others keep the listed order.
    for (const Sheet& sheet : sheets)
        if (sheet.page != nullptr)
            XCSelectionDocument::addSheet(*tab, sheet.page, sheet.icon, sheet.captionId);
    XCSelectionDocument::writeTabFrame(root, tab, pages.metrics());
    return 1;
}
