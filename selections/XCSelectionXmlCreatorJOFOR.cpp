#include "selections/XCSelectionXmlCreatorJOFOR.h"

#include <string>
#include <vector>

#include "model/tables/VariableMnemonics.h"
#include "model/variables/XCVSUnits.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionInputList.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : unsigned { kJoforHarmonicBit = 7 };

const XCSelectionHarmonicSetRow kJoforHarmonicRows[] = {{L"ARMA", 809}, {L"ARMV", 808}};

} // namespace

const XCSelectionRowDef XCSelectionXmlCreatorJOFOR::kGeneralRows[] = {
    {0, 342, nullptr, -1},     {1, 343, nullptr, -1},     {4, 135, nullptr, -1},
    {152, 34208, nullptr, -1}, {153, 37344, nullptr, -1}, {5, 24510, nullptr, -1},
    {3, 346, nullptr, -1},     {8, 347, nullptr, -1},     {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorJOFOR::kPowerRows[] = {
    {9, 24535, L" (+)", -1}, {143, 933, L" (+)", -1}, {15, 241, L" (+)", -1},
    {17, 133, L" (+)", -1},  {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorJOFOR::XCSelectionXmlCreatorJOFOR(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : driver(device), pages(device, metrics) {}

XCSelectionXmlCreatorJOFOR::~XCSelectionXmlCreatorJOFOR() = default;

XCDriverLayout* XCSelectionXmlCreatorJOFOR::buildGeneralPage() {
    return pages.buildTablePage(kGeneralRows);
}

XCDriverLayout* XCSelectionXmlCreatorJOFOR::buildPowerPage() {
    return pages.buildRowsPage(kPowerRows);
}

XCDriverLayout* XCSelectionXmlCreatorJOFOR::buildHarmonicCurrentPage() {
    return pages.buildHarmonicCurrentPage();
}

XCDriverControlCheck* XCSelectionXmlCreatorJOFOR::buildTemperatureCheck(int index, int magnitude) {
    XCSelectionOffer& offer = pages.offer();
    XCWString mnemonic;
    if (index == 0)
        mnemonic = L"AII0";
    else
        buildVariableMnemonic(mnemonic, magnitude, 0, index, false, XCWString());
    const XCWString reference = offer.referenceOf(mnemonic);
    if (!offer.offers(reference))
        return nullptr;
    return XCSelectionInputList::captionedCheck(reference, offer.info());
}

XCDriverLayout* XCSelectionXmlCreatorJOFOR::buildTemperaturePage() {
    std::vector<XCDriverControlCheck*> checks;
    for (int i = 0; i < 8; ++i)
        if (XCDriverControlCheck* check = buildTemperatureCheck(i, 52))
            checks.push_back(check);
    return XCSelectionInputList::page(XCSelectionInputList::Spread, checks, pages.metrics());
}

XCDriverLayout* XCSelectionXmlCreatorJOFOR::buildHarmonicsPage() {
    if (!mask.test(kJoforHarmonicBit))
        return nullptr;
    return XCSelectionHarmonicSetsPage::build(
        pages.offer(), pages.metrics(), kJoforHarmonicRows,
        static_cast<int>(sizeof kJoforHarmonicRows / sizeof kJoforHarmonicRows[0]));
}

int XCSelectionXmlCreatorJOFOR::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    pages.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    pages.setImages(XCSelectionDocument::writeCheckImages(root));
    const XCSelectionSheet built[] = {
        {buildGeneralPage(), L"JOFOR-var_general.png", 825},
        {buildTemperaturePage(), L"SYSTEM-var_temperature.png", 32750},
        {buildPowerPage(), L"JOFOR-var_power.png", 24534},
        {buildHarmonicCurrentPage(), L"SYSTEM-var_armonic_current.png", 809},
        {buildHarmonicsPage(), L"SYSTEM-var_armonic.png", 562},
    };
    XCSelectionDocument::writeSheets(root, built, 5, pages.metrics());
    return 1;
}
