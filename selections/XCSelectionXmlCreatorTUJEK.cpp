/*
 * Composes six sheets for a device with several circuits and writes them as tabs. The page
 * builders share one form inside the pages object: a builder clears it, sets the circuit key where
 * the mnemonics need it, adds its rows and turns them into columns before the next builder runs.
 * The pages of the circuits are then gathered into an inner tab. The circuits object knows the
 * wiring, the headings and that tab; it is created at the start of a build, and the circuit pages
 * cannot be made without it.
 */
#include "selections/XCSelectionXmlCreatorTUJEK.h"

#include <string>

#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionXmlCreatorGUTIL.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : unsigned { kTujekScadaBit = 4, kTujekHarmonicBit = 7 };
enum : int { kTujekOutputs = 4, kTujekHarmonicOrders = 15, kTujekOutputKind = 55 };

// The value columns of a single-phase circuit: its three circuits, and no
// three-phase total.
const XCSelectionColumnStyle& tujekSinglePhaseStyle() {
    // The style is made once, on first use, as a copy of the full value style with new header
    // captions. The shared style itself stays unchanged, and returning a reference is sound
    // because the static lives as long as the program.
    static const XCSelectionColumnStyle style = [] {
        XCSelectionColumnStyle s = XCSelectionAnalyserPages::kFullValueStyle;
        s.headerCaptions[0] = L"1S1";
        s.headerCaptions[1] = L"2S1";
        s.headerCaptions[2] = L"3S1";
        s.headerCaptions[3] = L"-";
        return s;
    }();
    return style;
}

const XCSelectionColumnStyle& tujekValueStyle(bool singlePhase) {
    return singlePhase ? tujekSinglePhaseStyle() : XCSelectionAnalyserPages::kFullValueStyle;
}

// The harmonic totals: each circuit's currents, captioned 809 and the
// circuit (32147 with its number), then the device's voltages (808).
const XCSelectionHarmonicSetRow kTujekHarmonicTotalRows[] = {
    {L"ARMC1A", 809, nullptr, 32147, false, L" ", 1},
    {L"ARMC2A", 809, nullptr, 32147, false, L" ", 2},
    {L"ARMC3A", 809, nullptr, 32147, false, L" ", 3},
    {L"ARMC4A", 809, nullptr, 32147, false, L" ", 4},
    {L"ARMV", 808},
};

} // namespace

// The loops and calls that take these tables get no length, so the closing row of kind -1 must
// stay last in each.
const XCSelectionAnalyserRowDef XCSelectionXmlCreatorTUJEK::kDeviceRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},
    {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},
    {4, 135, nullptr, AnalyserRowFrequency},
    {-1, 0, nullptr, -1},
};

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorTUJEK::kCircuitGeneralRows[] = {
    {5, 24510, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},
    {21, 33931, L" (+)", AnalyserRowTwoColumn},
    {23, 33929, L" (+)", AnalyserRowStandard},
    {31, 33930, L" (+)", AnalyserRowStandard},
    {22, 33931, L" (-)", AnalyserRowTwoColumn},
    {24, 33929, L" (-)", AnalyserRowStandard},
    {32, 33930, L" (-)", AnalyserRowStandard},
    {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorTUJEK::kCircuitEnergyRows[] = {
    {34, 566, L" (+)", -1},   {38, 567, L" (+)", -1},   {44, 568, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {35, 566, L" (-)", -1},   {39, 567, L" (-)", -1},
    {45, 568, L" (-)", -1},   {51, 32235, L" (-)", -1}, {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorTUJEK::XCSelectionXmlCreatorTUJEK(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : pages(device, metrics) {
    // Sets the default row style for table rows; buildSplitEnergyRow sets the same style on the
    // form by itself, because it adds its rows to the form directly.
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
}

XCSelectionXmlCreatorTUJEK::~XCSelectionXmlCreatorTUJEK() = default;

// Reads the rows now in the form, so the caller must have filled it first. The labels come first
// and the value columns follow in index order; the wiring changes just the captions above the
// cells.
XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildValuesPage(bool singlePhase) {
    std::vector<XCDriverLayout*> columns = {pages.form().buildLabelColumn()};
    for (int c = 0; c < XCSelectionAnalyserPages::kValueColumns; ++c)
        columns.push_back(pages.buildValueColumn(c, tujekValueStyle(singlePhase)));
    return XCSelectionAnalyserPages::spreadColumns(pages.metrics(), columns);
}

XCDriverLayout* XCSelectionXmlCreatorTUJEK::circuitPage(int index, XCDriverLayout* rows) {
    return circuits->headedPage(pages.metrics(), index, rows);
}

// Gives null for a key that names no circuit and for a circuit with no row on offer. The index
// found from the key also selects the wiring and the heading, so rows, captions and heading belong
// to the same circuit.
XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildCircuitGeneralPage(const XCWString& circuitKey) {
    const int index = XCSelectionCircuits::indexOf(circuitKey);
    if (index < 0)
        return nullptr;
    pages.form().clear();
    // The infix puts the circuit into the mnemonics of the rows added next, so it has to be set
    // before addTableRows. It stays in the pages object until another builder replaces it.
    pages.setMnemonicInfix(circuitKey);
    pages.addTableRows(kCircuitGeneralRows);
    if (!pages.form().hasRows())
        return nullptr;
    return circuitPage(index, buildValuesPage(circuits->singlePhase(index)));
}

XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildCircuitPowerPage(const XCWString& circuitKey) {
    const int index = XCSelectionCircuits::indexOf(circuitKey);
    if (index < 0)
        return nullptr;
    // Same steps and same order as the general page, with the power rows borrowed from the GUTIL
    // creator.
    pages.form().clear();
    pages.setMnemonicInfix(circuitKey);
    pages.addTableRows(XCSelectionXmlCreatorGUTIL::kPowerRows);
    if (!pages.form().hasRows())
        return nullptr;
    return circuitPage(index, buildValuesPage(circuits->singlePhase(index)));
}

// Forms the names itself: the mnemonic of the kind is built with the circuit key passed in
// directly, and the endings S1, S2, S3 and nothing are added in turn. The infix of the pages
// object is therefore not set for the energy page.
bool XCSelectionXmlCreatorTUJEK::buildSplitEnergyRow(const SVariableData& row, const XCWString& circuitKey) {
    XCWString base;
    buildVariableMnemonic(base, row.kind, -1, -1, false, circuitKey);
    std::vector<XCWString> cells;
    for (const wchar_t* split : {L"S1", L"S2", L"S3", L""}) {
        // A split that is not selectable still gets an empty cell, so the total stays in the
        // fourth place even when, say, S2 is missing.
        XCWString reference;
        const bool offered = pages.outcomeOf(base + split, reference) == XCSelectionOffer::Selectable;
        cells.push_back(offered ? reference : XCWString());
    }
    // Only column I: the maximum and minimum columns keep a blank line.
    cells.insert(cells.end(), 8, XCWString());
    // The row now holds 12 cells, four for each of the columns I, MX and MN: four splits and eight
    // blanks.
    pages.form().setRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
    return pages.form().addRow(row.texts, cells);
}

XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildCircuitEnergyPage(const XCWString& circuitKey) {
    const int index = XCSelectionCircuits::indexOf(circuitKey);
    if (index < 0)
        return nullptr;
    pages.form().clear();
    SVariableData record;
    for (const XCSelectionRowDef* row = kCircuitEnergyRows; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        // The result can be ignored, since hasRows below tells whether any row was taken.
        buildSplitEnergyRow(record, circuitKey);
    }
    if (!pages.form().hasRows())
        return nullptr;
    XCDriverLayout* values = pages.form().buildReferenceColumn(XCSelectionAnalyserPages::kColumnI,
                                                               XCSelectionAnalyserPages::kValueCaptions[0],
                                                               tujekValueStyle(circuits->singlePhase(index)));
    XCDriverLayoutHorizontal* rows = new XCDriverLayoutHorizontal(pages.metrics());
    // The shares add up to 100: 20 + 30 + 30 + 20, which centres the labels and the single value
    // column.
    rows->addGap(20);
    rows->addOwnedLayout(pages.form().buildLabelColumn(), 30);
    rows->addGap(kSizeSymbol0);
    rows->addOwnedLayout(values, 30);
    rows->addGap(20);
    return circuitPage(index, rows);
}

XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildCircuitTab(PageBuilder builder) {
    XCDriverLayout* circuitPages[XCSelectionCircuits::kCount];
    // Runs the given member function once per circuit and keeps null entries in place, so the
    // position in the array remains the circuit's index.
    for (int c = 0; c < XCSelectionCircuits::kCount; ++c)
        circuitPages[c] = (this->*builder)(XCWString(XCSelectionCircuits::key(c)));
    return circuits->buildTab(pages.metrics(), circuitPages);
}

bool XCSelectionXmlCreatorTUJEK::buildNumberedStateRow(SVariableData& row, int number) {
    if (!pages.offer().request().test(kTujekScadaBit))
        return false;
    // Appends to the texts of the row passed in, so the caller refills the record before each
    // output. Output 2 adds the text " 2" after the caption.
    row.texts.push_back(new XCDriverControl::XCText((L" " + std::to_wstring(number)).c_str()));
    return pages.buildTotalRow(row, number, -1, 1);
}

// Needs both parts: without a circuit page, or without a device row, there is no sheet. The
// circuit pages are built first and the form is then cleared and reused for the device's rows.
XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildGeneralSheet() {
    XCDriverLayout* circuitPages[XCSelectionCircuits::kCount];
    bool any = false;
    for (int c = 0; c < XCSelectionCircuits::kCount; ++c) {
        circuitPages[c] = buildCircuitGeneralPage(XCWString(XCSelectionCircuits::key(c)));
        any = any || circuitPages[c] != nullptr;
    }
    if (!any)
        return nullptr;
    pages.form().clear();
    // The device's own variables carry no circuit, so the key left by the last circuit page must
    // be removed before these rows are added.
    pages.setMnemonicInfix(XCWString());
    pages.addTableRows(kDeviceRows);
    SVariableData record;
    for (int n = 1; n <= kTujekOutputs; ++n) {
        record.refill(kTujekOutputKind, 0, 572, nullptr);
        buildNumberedStateRow(record, n);
    }
    if (!pages.form().hasRows()) {
        // The pages have not been given to a tab yet, so they are released here; deleting the null
        // entries does nothing.
        for (XCDriverLayout* page : circuitPages)
            delete page;
        return nullptr;
    }
    XCDriverLayout* device = buildValuesPage(false);
    XCDriverLayout* tab = circuits->buildTab(pages.metrics(), circuitPages);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(pages.metrics());
    column->addGap(kSizeSymbol0);
    // The device part takes 40 and the circuits' tab 60 of the height shares.
    column->addOwnedLayout(device, 40);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(tab, 60);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* sheet = new XCDriverLayoutHorizontal(pages.metrics());
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(column, 100);
    sheet->addGap(kSizeSymbol0);
    return sheet;
}

XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildHarmonicPage(bool voltage, const XCWString& circuitKey) {
    // An index of -1 has two meanings here. With an empty key it stands for the device itself and
    // the page goes on; with any other key it means an unknown circuit and the page is null.
    const int index = circuitKey.isEmpty() ? -1 : XCSelectionCircuits::indexOf(circuitKey);
    if (!circuitKey.isEmpty() && index < 0)
        return nullptr;
    pages.form().clear();
    pages.setMnemonicInfix(circuitKey);
    pages.addHarmonicRows(voltage ? 57 : 56, 1, kTujekHarmonicOrders);
    if (!pages.form().hasRows())
        return nullptr;
    // The harmonic column's box has no caption.
    XCDriverLayout* harmonics = pages.form().buildReferenceColumn(
        XCSelectionAnalyserPages::kColumnI, 0, XCSelectionAnalyserPages::kHarmonicHalfHeaderStyle);
    XCDriverLayoutHorizontal* rows = new XCDriverLayoutHorizontal(pages.metrics());
    rows->addGap(20);
    rows->addOwnedLayout(pages.form().buildLabelColumn(), 30);
    rows->addGap(kSizeSymbol0);
    rows->addOwnedLayout(harmonics, 30);
    rows->addGap(20);
    // The device's page is returned bare, while a circuit's page is put under its heading.
    return index < 0 ? rows : circuitPage(index, rows);
}

// Gives the current harmonics the signature that buildCircuitTab expects of a page builder.
XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildCircuitHarmonicPage(const XCWString& circuitKey) {
    return buildHarmonicPage(false, circuitKey);
}

XCDriverLayout* XCSelectionXmlCreatorTUJEK::buildHarmonicTotalSheet() {
    if (!pages.offer().request().test(kTujekHarmonicBit))
        return nullptr;
    // The count 5 is passed apart from the table, so it must follow when a row is added to or
    // removed from kTujekHarmonicTotalRows.
    return XCSelectionHarmonicSetsPage::build(pages.offer(), pages.metrics(), kTujekHarmonicTotalRows, 5);
}

int XCSelectionXmlCreatorTUJEK::build(XmlDocument& document, const SelectionTypeSet& request) {
    // Made afresh for each build and before any sheet, because the circuit builders use the
    // pointer without testing it. The previous object, if there is one, is released by the reset.
    circuits.reset(new XCSelectionCircuits(pages.offer().driver()));
    XmlNode* root = pages.startDocument(document, request);
    // The entries are evaluated from left to right, so the builders take turns on the shared form.
    // The request has been handed over by then, which the SCADA and harmonic bit tests rely on.
    const XCSelectionSheet sheets[] = {
        {buildGeneralSheet(), L"TUJEK-var_general.png", 825},
        {buildCircuitTab(&XCSelectionXmlCreatorTUJEK::buildCircuitPowerPage), L"TUJEK-var_power.png", 24534},
        {buildCircuitTab(&XCSelectionXmlCreatorTUJEK::buildCircuitEnergyPage), L"TUJEK-var_energy.png", 181},
        {buildHarmonicPage(true, XCWString()), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildCircuitTab(&XCSelectionXmlCreatorTUJEK::buildCircuitHarmonicPage),
         L"SYSTEM-var_armonic_current.png", 809},
        {buildHarmonicTotalSheet(), L"SYSTEM-var_armonic.png", 562},
    };
    XCSelectionDocument::writeSheets(root, sheets, 6, pages.metrics());
    return 1;
}
