#include "selections/XCSelectionXmlCreatorBATOL.h"

#include "selections/XCSelectionCheckGrid.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

namespace {

enum : int { kBatolTariffs = 2 };

// The value columns: header rows set off by the half gap, the select-all
// check and the heads in the small font, disabled when they hold nothing;
// always built.
// clang-format off
const XCSelectionColumnStyle kBatolColumnStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, true, false, false, false, 0, true, true, true};
// The energy sheets' column I: the same in a hidden box.
const XCSelectionColumnStyle kBatolEnergyColumnStyle = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, true, false, true, false, 0, true, true, true};
// clang-format on

// The costs and emissions, by tariff ("RCOSTT1", "RCOSTT2").
const XCSelectionHarmonicSetRow kBatolCostRows[] = {
    {L"RCOST", 38253}, {L"NRCOST", 38252}, {L"RKGCO2", 38254}, {L"NRKGCO2", 38255}};

const wchar_t* const kBatolOutputCodes[] = {L"DO1"};
const wchar_t* const kBatolTariffCodes[] = {L"ACTIVETARIFF"};

} // namespace

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorBATOL::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},   {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},   {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard}, {6, 169, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},   {-1, 0, nullptr, -1},
};

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorBATOL::kDemandRows[] = {
    {21, 271, L" (+)", AnalyserRowTwoColumn},
    {22, 271, L" (-)", AnalyserRowTwoColumn},
    {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorBATOL::kEnergyRows[] = {
    {34, 566, L" (+)", -1},   {38, 567, L" (+)", -1},    {44, 568, L" (+)", -1},  {287, 35517, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {137, 25010, L" (+)", -1}, {339, 666, L" (+)", -1}, {337, 38133, L" (+)", -1},
    {35, 566, L" (-)", -1},   {39, 567, L" (-)", -1},    {45, 568, L" (-)", -1},  {288, 35517, L" (-)", -1},
    {51, 32235, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorBATOL::XCSelectionXmlCreatorBATOL(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    pages.setRowHeight(XCSelectionDocument::rowHeight(metrics, kSizeSymbol1));
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
    pages.setEnergyColumnStyle(kBatolEnergyColumnStyle);
    // A small gap under the header rows, then the lines in the middle.
    XCSelectionColumnFrame frame;
    frame.afterHeaders = kSizeSymbol0;
    pages.form().setFrame(frame);
}

XCSelectionXmlCreatorBATOL::~XCSelectionXmlCreatorBATOL() = default;

XCDriverLayout* XCSelectionXmlCreatorBATOL::buildGeneralGroup() {
    return pages.buildGeneralPage(kGeneralRows, kBatolColumnStyle);
}

XCDriverLayout* XCSelectionXmlCreatorBATOL::buildPowerGroup() {
    // The powers of both signs are the GUTIL's, row for row; the half gap
    // between the columns.
    return pages.buildGeneralPage(XCSelectionXmlCreatorGUTIL::kPowerRows, kBatolColumnStyle, kSizeSymbol1);
}

XCDriverLayout* XCSelectionXmlCreatorBATOL::buildDemandGroup() {
    XCSelectionColumnForm& form = pages.form();
    form.clear();
    pages.addTableRows(kDemandRows);
    if (!form.hasRows())
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(pages.metrics());
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(form.buildLabelColumn(), 34);
    for (int c = XCSelectionAnalyserPages::kColumnI; c <= XCSelectionAnalyserPages::kColumnMX; ++c) {
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(pages.buildValueColumn(c, kBatolColumnStyle), 33);
    }
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverLayout* XCSelectionXmlCreatorBATOL::buildCostSheet() {
    return XCSelectionHarmonicSetsPage::buildTariffs(pages.offer(), pages.metrics(), kBatolCostRows, 4);
}

XCDriverLayout* XCSelectionXmlCreatorBATOL::buildEnergyGroup() {
    const XCSelectionSheet costs = {buildCostSheet(), L"", 38261};
    return pages.buildEnergyTab(kEnergyRows, kBatolTariffs, &costs);
}

// The grid groups: four columns filled column by column, no gap after the
// third and the fourth.
XCDriverLayout* XCSelectionXmlCreatorBATOL::buildGridGroup(const wchar_t* const* codes, size_t count) {
    return XCSelectionCheckGrid::buildGridSheet(
        XCSelectionCheckGrid::describedChecks(pages.offer(), codes, count),
        XCSelectionCheckGrid::kFourColumnsByColumn, pages.metrics());
}

int XCSelectionXmlCreatorBATOL::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // The groups are built in sheet order; the sheets have no icons.
    const XCSelectionSheet sheets[] = {
        {buildGeneralGroup(), L"", 825},
        {buildPowerGroup(), L"", 24534},
        {buildDemandGroup(), L"", 271},
        {buildEnergyGroup(), L"", 181, L" / ", 25010},
        {buildGridGroup(kBatolOutputCodes, 1), L"", 571},
        {buildGridGroup(kBatolTariffCodes, 1), L"", 38634},
    };
    XCSelectionDocument::writeSheets(root, sheets, 6, pages.metrics());
    return 1;
}
