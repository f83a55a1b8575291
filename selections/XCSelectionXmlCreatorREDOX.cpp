#include "selections/XCSelectionXmlCreatorREDOX.h"

#include <string>
#include <vector>

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"

namespace {

enum : int {
    kRedoxHarmonicSplit = 16,
    kRedoxHarmonicOrders = 31,
    kRedoxHarmonicRows = 17,
    kRedoxTariffs = 3,
    kRedoxTotalCaption = 32312
};

} // namespace

// The outputs are numbered rows: DO1 to DO4 under III, captioned 573 with
// the number, for SCADA and EVENT requests only.
const XCSelectionAnalyserRowDef XCSelectionXmlCreatorREDOX::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},
    {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},
    {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},
    {6, 169, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},
    {33, 33931, nullptr, AnalyserRowStandard},
    {23, 33929, L" (+)", AnalyserRowTwoColumn},
    {27, 39938, L" (+)", AnalyserRowTwoColumn},
    {29, 39871, L" (+)", AnalyserRowTwoColumn},
    {31, 33930, L" (+)", AnalyserRowTwoColumn},
    {24, 33929, L" (-)", AnalyserRowTwoColumn},
    {28, 39938, L" (-)", AnalyserRowTwoColumn},
    {30, 39871, L" (-)", AnalyserRowTwoColumn},
    {32, 33930, L" (-)", AnalyserRowTwoColumn},
    {55, 573, nullptr, AnalyserRowNumberedState, 1},
    {55, 573, nullptr, AnalyserRowNumberedState, 2},
    {55, 573, nullptr, AnalyserRowNumberedState, 3},
    {55, 573, nullptr, AnalyserRowNumberedState, 4},
    {-1, 0, nullptr, -1},
};

const XCSelectionHarmonicSetRow XCSelectionXmlCreatorREDOX::kSpectrumRows[] = {{L"ARMA", 809},
                                                                               {L"ARMV", 808}};

XCSelectionXmlCreatorREDOX::XCSelectionXmlCreatorREDOX(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
}

XCSelectionXmlCreatorREDOX::~XCSelectionXmlCreatorREDOX() = default;

XCDriverLayout* XCSelectionXmlCreatorREDOX::buildGeneralGroup() {
    return pages.buildGeneralPage(kGeneralRows, XCSelectionAnalyserPages::kFullValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorREDOX::buildPowerGroup() {
    // The powers of both signs are the GUTIL's, row for row.
    return pages.buildGeneralPage(XCSelectionXmlCreatorGUTIL::kPowerRows,
                                  XCSelectionAnalyserPages::kFullValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorREDOX::buildEnergyGroup(XCSelectionAnalyserPages& pages,
                                                             const XCSelectionRowDef* table, int lastTariff,
                                                             const XCSelectionTariffGrid::Style& style) {
    XCSelectionTariffGrid grid(pages.offer(), pages.metrics(), pages.rowHeight(), lastTariff + 1);
    grid.setStyle(style);
    SVariableData record;
    XCWString base;
    for (const XCSelectionRowDef* row = table; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        buildVariableMnemonic(base, row->kind, -1, -1, false, XCWString());
        std::vector<XCWString> mnemonics = {base};
        for (int t = 1; t <= lastTariff; ++t)
            mnemonics.push_back(base + XCWString(L"T") + XCWString(std::to_wstring(t).c_str()));
        grid.addRow(record.texts, mnemonics, 0);
    }
    return grid.buildTotalLastGrid(kRedoxTotalCaption);
}

XCDriverLayout* XCSelectionXmlCreatorREDOX::buildEnergyGroup() {
    // Only selectable variables get a cell; a row ends at the first
    // variable the device lacks; the first column reached stands last.
    XCSelectionTariffGrid::Style style;
    style.cellsForExisting = false;
    style.firstColumnLast = true;
    // The energies, costs, emissions and time are the GUTIL's, row for row.
    return buildEnergyGroup(pages, XCSelectionXmlCreatorGUTIL::kEnergyRows, kRedoxTariffs, style);
}

XCDriverLayout* XCSelectionXmlCreatorREDOX::buildHarmonicsGroup(bool voltage) {
    return pages.buildHarmonicSplitSheet(voltage ? 57 : 56, kRedoxHarmonicSplit, kRedoxHarmonicOrders,
                                         kRedoxHarmonicRows);
}

XCDriverLayout* XCSelectionXmlCreatorREDOX::buildSpectrumGroup() {
    return pages.buildSpectrumPage(kSpectrumRows, kSpectrumRowCount);
}

int XCSelectionXmlCreatorREDOX::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // The groups are built in sheet order.
    const XCSelectionSheet sheets[] = {
        {buildGeneralGroup(), L"REDOX-var_general.png", 825},
        {buildPowerGroup(), L"REDOX-var_power.png", 24534},
        {buildEnergyGroup(), L"REDOX-var_energy.png", 181},
        {buildHarmonicsGroup(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsGroup(false), L"SYSTEM-var_armonic_current.png", 809},
        {buildSpectrumGroup(), L"SYSTEM-var_armonic.png", 562},
    };
    XCSelectionDocument::writeSheets(root, sheets, 6, pages.metrics());
    return 1;
}
