/*
 * Composes six sheets for one device and writes them as tabs. Row tables, partly borrowed from the
 * REDOX and GUTIL creators, are filtered by device type or tariff mode and then turned into label
 * and value columns by the shared pages object. That object carries the form, the style and the
 * metrics from sheet to sheet, so one sheet has to be finished before the next one starts. The
 * document is started first, because that call hands over the request.
 */
#include "selections/XCSelectionXmlCreatorTOLOS.h"

#include <vector>

#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/framework/XCDriver.h"
#include "selections/XCSelectionTariffGrid.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"
#include "selections/XCSelectionXmlCreatorREDOX.h"
#include "views/framework/XCDriverLayoutHorizontal.h"

namespace {

enum : int { kTolosHarmonicLast = 16, kTolosHarmonicRows = 17, kTolosTariffs = 2 };

// The maximum demands: two-column rows of the extended type only.
bool tolosDemandKind(int kind) {
    // Kinds 25 and 26 fall between the tests: 24 and 27 count as demands, 25 does not.
    return kind == 23 || kind == 24 || (kind >= 27 && kind <= 33);
}

// The generated energies, left out when the device keeps tariffs.
bool tolosGeneratedEnergy(int kind) {
    return kind == 35 || kind == 288;
}

// The columns stack their lines from the top, right under a gap below the
// headers.
XCSelectionColumnFrame tolosTopAligned() {
    XCSelectionColumnFrame frame;
    frame.topShare = 0;
    frame.bottomShare = 0;
    frame.afterHeaders = kSizeSymbol4;
    return frame;
}

} // namespace

// The row of kind -1 ends the table. The loop in buildEnergyGroup stops at the first negative
// kind, so this row must stay last.
const XCSelectionRowDef XCSelectionXmlCreatorTOLOS::kEnergyRows[] = {
    {34, 566, L" (+)", -1},    {287, 35517, L" (+)", -1}, {35, 566, L" (-)", -1},
    {288, 35517, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorTOLOS::XCSelectionXmlCreatorTOLOS(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : driver(device), pages(device, metrics) {
    // The style and the frame are set here once; no builder of this class sets them again.
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
    pages.form().setFrame(tolosTopAligned());
}

XCSelectionXmlCreatorTOLOS::~XCSelectionXmlCreatorTOLOS() = default;

bool XCSelectionXmlCreatorTOLOS::isExtended(const XCDriver* driver) {
    // A null driver or a null type counts as the plain type, so both are tested before the text is
    // wrapped for the comparison.
    const wchar_t* type = driver != nullptr ? driver->getType() : nullptr;
    return type != nullptr && XCWString(type).equals(L"TOLOSEXTENDED");
}

XCDriverLayout* XCSelectionXmlCreatorTOLOS::buildValuesPage(const XCSelectionAnalyserRowDef* table,
                                                            int trailingGap) {
    if (isExtended(driver))
        return pages.buildGeneralPage(table, XCSelectionAnalyserPages::kFullValueStyle);
    XCSelectionColumnForm& form = pages.form();
    // The form is shared between sheets, so rows left by an earlier one must go before this table
    // is added.
    form.clear();
    pages.addTableRows(table);
    // Leaving before the columns are built means an empty table gives null with no layout to
    // release.
    if (!form.hasRows())
        return nullptr;
    XCDriverLayout* values =
        pages.buildValueColumn(XCSelectionAnalyserPages::kColumnI, XCSelectionAnalyserPages::kFullValueStyle);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(pages.metrics());
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(form.buildLabelColumn(), 50);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(values, 50);
    page->addGap(kSizeSymbol0);
    if (trailingGap != 0)
        page->addGap(trailingGap);
    return page;
}

XCDriverLayout* XCSelectionXmlCreatorTOLOS::buildGeneralGroup() {
    // The REDOX's rows, the maximum demands (the present current demand
    // included) as two-column rows of the extended type only.
    const bool extended = isExtended(driver);
    std::vector<XCSelectionAnalyserRowDef> rows;
    for (const XCSelectionAnalyserRowDef* row = XCSelectionXmlCreatorREDOX::kGeneralRows; row->kind >= 0;
         ++row) {
        // Works on a copy, because the table belongs to the REDOX creator and must keep its own
        // row forms. A row of kind 27 is copied as a two-column row for the extended type and
        // skipped for the plain one.
        XCSelectionAnalyserRowDef entry = *row;
        if (tolosDemandKind(entry.kind)) {
            if (!extended)
                continue;
            entry.form = AnalyserRowTwoColumn;
        }
        rows.push_back(entry);
    }
    // The copy loop stops before the source's end row, so the filtered list needs one of its own.
    rows.push_back({-1, 0, nullptr, -1});
    return buildValuesPage(rows.data(), 0);
}

XCDriverLayout* XCSelectionXmlCreatorTOLOS::buildPowerGroup() {
    return buildValuesPage(XCSelectionXmlCreatorGUTIL::kPowerRows, kSizeSymbol0);
}

XCDriverLayout* XCSelectionXmlCreatorTOLOS::buildEnergyGroup() {
    // The cast gives null for a null driver or one of another class, and the device then counts as
    // keeping no tariffs.
    const XCDriverDeviceTOLOS* tolos = dynamic_cast<const XCDriverDeviceTOLOS*>(driver);
    const bool tariffs = tolos != nullptr && tolos->getTariffMode() == 1;
    std::vector<XCSelectionRowDef> rows;
    // With tariffs, kinds 34 and 287 remain and 35 and 288 drop out; without them all four rows
    // stay.
    for (const XCSelectionRowDef* row = kEnergyRows; row->kind >= 0; ++row)
        if (!tariffs || !tolosGeneratedEnergy(row->kind))
            rows.push_back(*row);
    rows.push_back({-1, 0, nullptr, -1});
    // Only selectable variables get a cell; a row goes on past a tariff
    // the device lacks; the total stands last.
    XCSelectionTariffGrid::Style style;
    style.cellsForExisting = false;
    style.passOverMissing = true;
    style.headerLeadGap = kSizeSymbol8;
    style.afterHeader = kSizeSymbol4;
    return XCSelectionXmlCreatorREDOX::buildEnergyGroup(pages, rows.data(), tariffs ? kTolosTariffs : 0,
                                                        style);
}

XCDriverLayout* XCSelectionXmlCreatorTOLOS::buildHarmonicsGroup(bool voltage) {
    if (!isExtended(driver))
        return nullptr;
    // The flag picks the kind, 57 for voltage and 56 for current; the range of orders is the same
    // for both.
    XCDriverLayout* half =
        pages.buildHarmonicHalf(voltage ? 57 : 56, 1, kTolosHarmonicLast, kTolosHarmonicRows);
    if (half == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(pages.metrics());
    page->addGap(kSizeSymbol1);
    page->addOwnedLayout(half, 100);
    return page;
}

XCDriverLayout* XCSelectionXmlCreatorTOLOS::buildSpectrumGroup() {
    return pages.buildSpectrumPage(XCSelectionXmlCreatorREDOX::kSpectrumRows,
                                   XCSelectionXmlCreatorREDOX::kSpectrumRowCount);
}

int XCSelectionXmlCreatorTOLOS::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    // A braced list is evaluated from left to right, so the sheets are built one after another on
    // the shared form, in the order of the tabs.
    const XCSelectionSheet sheets[] = {
        {buildGeneralGroup(), L"TOLOS-var_general.png", 825},
        {buildPowerGroup(), L"TOLOS-var_power.png", 24534},
        {buildEnergyGroup(), L"TOLOS-var_energy.png", 181},
        {buildHarmonicsGroup(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsGroup(false), L"SYSTEM-var_armonic_current.png", 809},
        {buildSpectrumGroup(), L"SYSTEM-var_armonic.png", 562},
    };
    XCSelectionDocument::writeSheets(root, sheets, 6, pages.metrics());
    return 1;
}
