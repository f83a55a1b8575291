#include "selections/XCSelectionXmlCreatorJOFOR.h"

#include <string>
#include <vector>

#include "model/tables/VariableMnemonics.h"
#include "model/variables/XCVSUnits.h"
#include "selections/XCSelectionChecks.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : unsigned { kJoforHarmonicBit = 7 };

struct JoforHarmonicRow {
    const wchar_t* prefix;
    int captionId;
};
const JoforHarmonicRow kJoforHarmonicRows[] = {{L"ARMA", 809}, {L"ARMV", 808}};
const int kJoforHarmonicWidths[3] = {34, 33, 33};

void joforHeaderFont(XCDriverControl* widget) {
    XCSelectionDocument::setFont(widget, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
}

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
    const VariableInfo& info = offer.info();
    XCDriverControlCheck* check = XCSelectionChecks::cell(reference);
    XCSelectionDocument::setFont(check, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Right,
                                 XCDriverControlFont::Center);
    check->horizontalAlign = XCDriverControlFont::Left;
    check->addTextFromXml(info.description != nullptr ? info.description : "");
    XCWString unit;
    formatUnitText(unit, info.unit, info.displayUnitsFactor);
    if (!unit.isEmpty()) {
        check->addText(L" (");
        check->addText(unit.data());
        check->addText(L")");
    }
    return check;
}

XCDriverLayout* XCSelectionXmlCreatorJOFOR::buildTemperaturePage() {
    std::vector<XCDriverControlCheck*> checks;
    for (int i = 0; i < 8; ++i)
        if (XCDriverControlCheck* check = buildTemperatureCheck(i, 52))
            checks.push_back(check);
    if (checks.empty())
        return nullptr;
    const int n = static_cast<int>(checks.size());
    const int a = 100 / (n + 1);
    const int rest = 100 - (n + 1) * a;
    const XCDriverLayoutMetrics* metrics = pages.metrics();
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (rest / 2 > 0)
        column->addGap(rest / 2);
    for (XCDriverControlCheck* check : checks) {
        column->addGap(a);
        column->addControl(check, kSizeSymbol1, true);
    }
    column->addGap(a);
    if (rest - rest / 2 > 0)
        column->addGap(rest - rest / 2);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addGap(25);
    page->addOwnedLayout(column, 75);
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverLayout* XCSelectionXmlCreatorJOFOR::buildHarmonicsPage() {
    if (!mask.test(kJoforHarmonicBit))
        return nullptr;
    XCSelectionColumnForm& form = pages.form();
    form.clear();
    XCSelectionOffer& offer = pages.offer();
    const XCDriverLayoutMetrics* metrics = pages.metrics();
    std::vector<XCDriverLayoutHorizontal*> rows;
    for (const JoforHarmonicRow& def : kJoforHarmonicRows) {
        std::vector<XCWString> rowReferences;
        XCDriverLayoutHorizontal* cells = new XCDriverLayoutHorizontal(metrics);
        for (int k = 1; k <= 3; ++k) {
            if (k > 1)
                cells->addGap(kSizeSymbol0);
            XCWString mnemonic(def.prefix);
            mnemonic += std::to_wstring(k).c_str();
            const XCWString reference = offer.referenceOf(mnemonic);
            if (offer.offers(reference)) {
                cells->addControl(XCSelectionChecks::cell(reference), kJoforHarmonicWidths[k - 1], true);
                rowReferences.push_back(reference);
                form.references(XCSelectionNLPages::kColumnN, k - 1).push_back(reference);
            } else {
                cells->addGap(kJoforHarmonicWidths[k - 1]);
            }
        }
        if (rowReferences.empty()) {
            delete cells;
            continue;
        }
        XCDriverControlCheck* label = XCSelectionChecks::headerTextId(def.captionId);
        XCSelectionChecks::addAll(label, rowReferences);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol0);
        row->addOwnedLayout(cells, 50);
        rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    XCDriverLayoutHorizontal* headers = new XCDriverLayoutHorizontal(metrics);
    static const wchar_t* const captions[3] = {L"L1", L"L2", L"L3"};
    for (int p = 0; p < 3; ++p) {
        XCDriverControlCheck* header = XCSelectionChecks::header(captions[p]);
        joforHeaderFont(header);
        const std::vector<XCWString>& list = form.references(XCSelectionNLPages::kColumnN, p);
        XCSelectionChecks::addAll(header, list);
        XCSelectionChecks::addAll(all, list);
        if (p > 0)
            headers->addGap(kSizeSymbol0);
        headers->addControl(header, kJoforHarmonicWidths[p], true);
    }
    XCDriverLayoutHorizontal* first = new XCDriverLayoutHorizontal(metrics);
    first->addGap(50);
    first->addGap(kSizeSymbol0);
    first->addControl(all, 50, true);
    XCDriverLayoutHorizontal* second = new XCDriverLayoutHorizontal(metrics);
    second->addGap(50);
    second->addGap(kSizeSymbol0);
    second->addOwnedLayout(headers, 50);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addOwnedLayout(first, kSizeSymbol0);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(second, kSizeSymbol0);
    for (XCDriverLayoutHorizontal* row : rows) {
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(row, kSizeSymbol0);
    }
    column->addGap(50);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(10);
    page->addOwnedLayout(column, 80);
    page->addGap(10);
    return page;
}

int XCSelectionXmlCreatorJOFOR::createXml(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    pages.setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    pages.setImages(XCSelectionDocument::writeCheckImages(root));
    struct Page {
        XCDriverLayout* layout;
        const wchar_t* icon;
        int captionId;
    };
    const Page built[] = {
        {buildGeneralPage(), L"JOFOR-var_general.png", 825},
        {buildTemperaturePage(), L"SYSTEM-var_temperature.png", 32750},
        {buildPowerPage(), L"JOFOR-var_power.png", 24534},
        {buildHarmonicCurrentPage(), L"SYSTEM-var_armonic_current.png", 809},
        {buildHarmonicsPage(), L"SYSTEM-var_armonic.png", 562},
    };
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (const Page& page : built)
        if (page.layout != nullptr)
            XCSelectionDocument::addSheet(*tab, page.layout, page.icon, page.captionId);
    XCSelectionDocument::writeTabFrame(root, tab, pages.metrics());
    return 1;
}
