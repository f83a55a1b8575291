/*
 * Builds up to six sheets of checks for a meter whose flags are read once, in the constructor. Two
 * working forms carry the data: form serves the measures, powers and energies in turn, and
 * harmonicForm serves the voltage and then the current harmonics. Each sheet clears its form, adds
 * rows of references with their test outcomes, turns the rows into layouts and clears the form
 * again. build must set the request and the check images before the first sheet, and it writes the
 * finished layouts under the root at the end.
 */
#include "selections/XCSelectionXmlCreatorVONOD.h"

#include <cwchar>
#include <vector>

#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionCheckGrid.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionColumnForm.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    // A row of form carries 3 blocks of 4 places, 12 cells in all, stored block by block. Place p
    // of block b is cell b * 4 + p, so L2 of block 1 is cell 5. Block 0 holds the present values.
    kVonodBlocks = 3,
    kVonodPlaces = 4,
    kVonodTotalPlace = 3,
    kVonodHarmonicPlaces = 3,
    kVonodHarmonicRows = 5,
    // Row kinds that buildMeasuresSheet checks against the meter's flags before it adds them.
    kVonodDistortionV = 3,
    kVonodDistortionA = 8,
    kVonodAngle = 384,
    kVonodVoltageHarmonic = 57,
    kVonodCurrentHarmonic = 56,
    kVonodInstantCaption = 138,
};

const int kMargin = kSizeSymbol0;
const int kFontHeight = kSizeSymbol1;

// clang-format off
// Three-phase rows: L1, L2, L3 and the total at a quarter each; only a
// selectable variable gets its check box, and the row toggle holds the
// phases.
const XCSelectionColumnStyle kThreePhaseRows = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, false, false, false, false, XCSelectionChecks::OnlySelectable, false, false, true, true};
// Their headers: the select-all and a check per place in the small font,
// disabled when they hold nothing.
const XCSelectionColumnStyle kThreePhaseHeaders = {
    4, {25, 25, 25, 25}, {25, 25, 25, 25}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 7u, false, 0,
    false, false, false, false, false, false, XCSelectionChecks::OnlySelectable, true, false, true, true};
// Single-phase rows: the L1 check box at full width, no row toggle; L2,
// L3 and the total still count in the row's caption.
const XCSelectionColumnStyle kSinglePhaseRows = {
    4, {100, 0, 0, 0}, {100, 0, 0, 0}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 0u, false, 0,
    true, false, false, false, false, false, XCSelectionChecks::OnlySelectable, false, false, true, true,
    0xEu, false};
// Their header: no select-all, the L1 check between gaps of a font height.
const XCSelectionColumnStyle kSinglePhaseHeaders = {
    4, {100, 0, 0, 0}, {100, 0, 0, 0}, {L"L1", L"L2", L"L3", L"III"}, true, kSizeSymbol1, 0, 0u, false, 0,
    true, false, false, false, false, false, XCSelectionChecks::OnlySelectable, true, true, true, true,
    0xEu, true};
// Harmonic rows: the row toggle, 1 %, then L1, L2 and L3 at a third each.
const XCSelectionColumnStyle kHarmonicRows = {
    3, {33, 33, 33}, {33, 33, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, false, kSizeSymbol0, 0, 7u, false, 1,
    false, false, false, false, false, false, XCSelectionChecks::OnlySelectable, false, false, false, true};
// Their headers: the select-all at 99 % after 1 %, the phase checks below.
const XCSelectionColumnStyle kHarmonicHeaders = {
    3, {33, 33, 33}, {33, 33, 33, 0}, {L"L1", L"L2", L"L3", nullptr}, false, kSizeSymbol0, 1, 7u, false, 0,
    false, false, false, false, false, false, XCSelectionChecks::OnlySelectable, false, false, false, true};
// clang-format on

const wchar_t* const kVonodNamedVariables[] = {L"AII"};

// The models that have the sheet of individually named variables.
bool hasNamedVariables(const XCWString& type) {
    // The whole type name has to match, including case; a longer name that merely begins with one
    // of these does not count.
    for (const wchar_t* model : {L"VONODMAX", L"VONODMAX2S", L"VONODMAX3S"})
        if (std::wcscmp(type.data(), model) == 0)
            return true;
    return false;
}

// [gap, left share, gap, right share, gap] across.
XCDriverLayout* besideEachOther(const XCDriverLayoutMetrics* metrics, int gap, XCDriverLayout* left,
                                int leftShare, XCDriverLayout* right, int rightShare) {
    XCDriverLayoutHorizontal* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(gap);
    sheet->addOwnedLayout(left, leftShare);
    sheet->addGap(gap);
    sheet->addOwnedLayout(right, rightShare);
    sheet->addGap(gap);
    return sheet;
}

} // namespace

// clang-format off
const XCSelectionRowDef XCSelectionXmlCreatorVONOD::vonodMeasureRows[] = {
    {0, 342, nullptr, -1}, {kVonodDistortionV, 346, nullptr, -1}, {kVonodAngle, 758, nullptr, -1},
    {5, 24510, nullptr, -1}, {kVonodDistortionA, 347, nullptr, -1}, {4, 135, nullptr, -1}, {-1, 0, nullptr, -1}};
// Each caption carries a second, empty text.
const XCSelectionRowDef XCSelectionXmlCreatorVONOD::vonodPowerRows[] = {
    {9, 24535, L"", -1}, {11, 344, L"", -1}, {13, 345, L"", -1}, {15, 241, L"", -1}, {17, 133, L"", -1},
    {-1, 0, nullptr, -1}};
const XCSelectionRowDef XCSelectionXmlCreatorVONOD::vonodEnergyRows[] = {
    {34, 566, L"", -1}, {38, 567, L"", -1}, {44, 568, L"", -1}, {-1, 0, nullptr, -1}};
// clang-format on

XCSelectionXmlCreatorVONOD::XCSelectionXmlCreatorVONOD(XCDriver* d, const XCDriverLayoutMetrics* m)
    : device(d), metrics(m), typeName(d == nullptr ? L"" : d->getType()),
      rowSize(m == nullptr ? 0 : m->pixelsToMillimetres(m->resolveItemSize(kSizeSymbol1).cy).cy),
      singlePhase(false), reportsAngles(false), measuresHarmonics(false),
      offer(new XCSelectionOffer(d, SelectionTypeSet())), form(nullptr), harmonicForm(nullptr) {
    // The meter's flags as they stand now: an identification that comes
    // later changes nothing for this request.
    if (const auto* meter = dynamic_cast<const XCDriverTCPDeviceVONOD*>(d)) {
        // Any other device class, or a null device, skips this block and keeps the three flags
        // false: three-phase columns, no angle row and no harmonics. A register map of 1 has no
        // angles, 2 or higher has them.
        singlePhase = meter->isSinglePhase();
        reportsAngles = meter->getRegisterMap() > 1;
        measuresHarmonics = meter->isExtended();
    }
    // The forms are created only now because the row style depends on singlePhase, which the block
    // above may have changed.
    form =
        new XCSelectionColumnForm(m, rowSize, kVonodBlocks, singlePhase ? kSinglePhaseRows : kThreePhaseRows);
    // One block is enough here, as a harmonic row has just its three phase cells.
    harmonicForm = new XCSelectionColumnForm(m, rowSize, 1, kHarmonicRows);
}

XCSelectionXmlCreatorVONOD::~XCSelectionXmlCreatorVONOD() {
    delete harmonicForm;
    delete form;
    delete offer;
}

void XCSelectionXmlCreatorVONOD::useGridStyle() {
    // Three sheets share this form, so rows left by an earlier one must go before new ones are
    // added.
    form->clear();
    form->setRowStyle(singlePhase ? kSinglePhaseRows : kThreePhaseRows);
    // The headers set off from the rows by a margin, in every column alike.
    XCSelectionColumnFrame frame;
    frame.afterHeaders = kMargin;
    form->setFrame(frame);
}

bool XCSelectionXmlCreatorVONOD::buildPhaseRows(const XCSelectionRowDef& row) {
    std::vector<XCWString> cells;
    std::vector<int> outcomes;
    XCWString mnemonic;
    // Block outside, place inside: this order gives the cell index that the form's blocks of four
    // places rely on. Swapping the loops would mix phases with blocks.
    for (int kind = 0; kind < kVonodBlocks; ++kind)
        for (int place = 0; place < kVonodPlaces; ++place) {
            // mnemonic is a reused buffer; its content is turned into a reference of its own
            // before the next pass overwrites it.
            const XCWString reference = offer->referenceOf(
                buildVariableMnemonic(mnemonic, row.kind, kind, place, false, XCWString()));
            // A cell and its outcome are pushed together, also for a variable that is not offered,
            // so both lists keep 12 entries with equal indexes.
            cells.push_back(reference);
            outcomes.push_back(offer->test(reference));
        }
    XCSelectionRowRecord record;
    record.refill(row.kind, 0, row.captionId, row.extraCaption);
    return form->addRow(record.texts, cells, outcomes, false);
}

bool XCSelectionXmlCreatorVONOD::buildEnergyRows(const XCSelectionRowDef& row, int tariff) {
    XCWString base;
    // The -1 for block and place asks for the bare name, to which the loop below adds the phase
    // digit and the tariff itself.
    buildVariableMnemonic(base, row.kind, -1, -1, false, XCWString());
    std::vector<XCWString> cells;
    std::vector<int> outcomes;
    wchar_t name[64];
    for (int place = 0; place < kVonodPlaces; ++place) {
        // AE1 .. AE3, then the total AE; with a tariff AE1T2 .. AET2.
        const bool total = place == kVonodTotalPlace;
        // For the total the format takes only the name, and the extra argument is ignored, as the
        // printf family allows. With the base AE, tariff 0 gives AE1 at place 0 and AE at place 3;
        // tariff 2 gives AE2T2 at place 1 and AET2 at place 3.
        if (tariff == 0)
            std::swprintf(name, 64, total ? L"%ls" : L"%ls%d", base.data(), place + 1);
        else if (total)
            std::swprintf(name, 64, L"%lsT%d", base.data(), tariff);
        else
            std::swprintf(name, 64, L"%ls%dT%d", base.data(), place + 1, tariff);
        const XCWString reference = offer->referenceOf(XCWString(name));
        cells.push_back(reference);
        outcomes.push_back(offer->test(reference));
    }
    // The maximum and minimum blocks have no energies.
    cells.resize(static_cast<size_t>(kVonodBlocks) * kVonodPlaces);
    // The loop made 4 entries and the form expects 12. The 8 added cells are empty strings, and
    // their outcomes must say Missing rather than the zero that a plain resize would put there.
    outcomes.resize(cells.size(), XCSelectionOffer::Missing);
    XCSelectionRowRecord record;
    record.refill(row.kind, 0, row.captionId, row.extraCaption);
    return form->addRow(record.texts, cells, outcomes, false);
}

XCDriverLayout* XCSelectionXmlCreatorVONOD::buildGridSheet(int gap) {
    // Null tells the caller that no row was added; the form is then left as it is, and the next
    // useGridStyle clears it.
    if (!form->hasRows())
        return nullptr;
    // Both columns are built from the same rows, so the captions and the values have to be taken
    // before the form is cleared.
    XCDriverLayout* captions = form->buildLabelColumn();
    XCDriverLayout* values = form->buildReferenceColumn(
        0, kVonodInstantCaption, singlePhase ? kSinglePhaseHeaders : kThreePhaseHeaders);
    // Whatever the maximum and minimum blocks built is not shown.
    form->clear();
    return besideEachOther(metrics, gap, captions, 25, values, 75);
}

XCDriverLayout* XCSelectionXmlCreatorVONOD::buildMeasuresSheet() {
    useGridStyle();
    for (const XCSelectionRowDef* row = vonodMeasureRows; row->kind >= 0; ++row) {
        // Without harmonic measurement the two distortion kinds, 3 and 8, are left out before any
        // lookup is made.
        if ((row->kind == kVonodDistortionV || row->kind == kVonodDistortionA) && !measuresHarmonics)
            continue;
        if (row->kind == kVonodAngle && !reportsAngles)
            continue;
        buildPhaseRows(*row);
    }
    return buildGridSheet(kMargin);
}

XCDriverLayout* XCSelectionXmlCreatorVONOD::buildPowersSheet() {
    useGridStyle();
    for (const XCSelectionRowDef* row = vonodPowerRows; row->kind >= 0; ++row)
        buildPhaseRows(*row);
    return buildGridSheet(kFontHeight);
}

// Tariff 0 selects the names without a tariff part; a higher number adds T and that number to each
// name.
XCDriverLayout* XCSelectionXmlCreatorVONOD::buildEnergiesSheet(int tariff) {
    useGridStyle();
    for (const XCSelectionRowDef* row = vonodEnergyRows; row->kind >= 0; ++row)
        buildEnergyRows(*row, tariff);
    return buildGridSheet(kFontHeight);
}

bool XCSelectionXmlCreatorVONOD::buildHarmonicRow(int magnitude, int order) {
    std::vector<XCWString> cells;
    std::vector<int> outcomes;
    XCWString mnemonic;
    // Only places 0 to 2 are asked for, since harmonics have no total; this matches the three
    // columns of kHarmonicRows.
    for (int phase = 0; phase < kVonodHarmonicPlaces; ++phase) {
        const XCWString reference =
            offer->referenceOf(buildHarmonicMnemonic(mnemonic, magnitude, order, phase, XCWString()));
        cells.push_back(reference);
        outcomes.push_back(offer->test(reference));
    }
    // The caption is the order number itself.
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", order);
    XCDriverControl::TextList caption{new XCDriverControl::XCText(number)};
    const bool added = harmonicForm->addRow(caption, cells, outcomes, false);
    // The caption text was created here with new and is freed here, after addRow has read it.
    deleteTextList(caption);
    return added;
}

XCDriverLayout* XCSelectionXmlCreatorVONOD::buildHarmonicsPanel(bool voltage, int firstOrder, int lastOrder,
                                                                int minimumRows) {
    // The voltage and current panels use the same form one after the other, so each begins by
    // emptying it.
    harmonicForm->clear();
    // Steps of 2 from an odd start give odd orders only: 1 to 9 yields 1, 3, 5, 7 and 9, which are
    // the five rows of kVonodHarmonicRows.
    for (int order = firstOrder; order <= lastOrder; order += 2)
        buildHarmonicRow(voltage ? kVonodVoltageHarmonic : kVonodCurrentHarmonic, order);
    // This test has to come before the padding below, or empty rows would turn a panel without
    // variables into a visible one.
    if (!harmonicForm->hasRows())
        return nullptr;
    // Pads a short panel to the wanted number of rows: with three orders added and a minimum of 5,
    // two empty rows follow.
    while (harmonicForm->rowCount() < minimumRows)
        harmonicForm->addEmptyRow();
    XCDriverLayoutHorizontal* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addOwnedLayout(harmonicForm->buildLabelColumn(), 20);
    columns->addOwnedLayout(harmonicForm->buildReferenceColumn(0, kVonodInstantCaption, kHarmonicHeaders),
                            80);
    // The columns are already built, so the rows can go; the caption and value columns above both
    // needed them.
    harmonicForm->clear();
    XCDriverLayoutVertical* panel = new XCDriverLayoutVertical(metrics);
    panel->addGap(kMargin);
    panel->addOwnedLayout(columns, 100);
    panel->addGap(kMargin);
    return panel;
}

XCDriverLayout* XCSelectionXmlCreatorVONOD::buildHarmonicsSheet(bool voltage) {
    // Returning here saves the lookups for a meter without harmonics; build then lists the sheet
    // with a null layout.
    if (!measuresHarmonics)
        return nullptr;
    XCDriverLayout* panel = buildHarmonicsPanel(voltage, 1, 9, kVonodHarmonicRows);
    if (panel == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* sheet = new XCDriverLayoutHorizontal(metrics);
    sheet->addGap(kFontHeight);
    sheet->addOwnedLayout(panel, 100);
    sheet->addGap(kFontHeight);
    return sheet;
}

XCDriverLayout* XCSelectionXmlCreatorVONOD::buildNamedVariablesSheet() {
    // The count follows from the array, so another name needs only an entry in
    // kVonodNamedVariables.
    const size_t count = sizeof(kVonodNamedVariables) / sizeof(kVonodNamedVariables[0]);
    return XCSelectionCheckGrid::buildGridSheet(
        XCSelectionCheckGrid::describedChecks(*offer, kVonodNamedVariables, count),
        XCSelectionCheckGrid::kFourColumnsByColumn, metrics);
}

int XCSelectionXmlCreatorVONOD::build(XmlDocument& document, const SelectionTypeSet& request) {
    // The constructor gave offer an empty request, so this has to run before any sheet tests a
    // reference.
    offer->setRequest(request);
    XmlNode* root = XCSelectionDocument::createRoot(document, device);
    const XCSelectionCheckImages images = XCSelectionDocument::writeCheckImages(root);
    // Both forms need the same images before they build their first column of checks.
    form->setImages(images);
    harmonicForm->setImages(images);
    // In this order: the sheets share the working lists.
    XCDriverLayout* measures = buildMeasuresSheet();
    XCDriverLayout* powers = buildPowersSheet();
    // The energies are requested without a tariff, so the names looked up carry no T part.
    XCDriverLayout* energies = buildEnergiesSheet(0);
    XCDriverLayout* voltageHarmonics = buildHarmonicsSheet(true);
    XCDriverLayout* currentHarmonics = buildHarmonicsSheet(false);
    XCDriverLayout* named = buildNamedVariablesSheet();
    // The sheet of named variables is built for every model and dropped here unless the type name
    // is one of the three listed. It may already be null, which delete accepts.
    if (!hasNamedVariables(typeName)) {
        delete named;
        named = nullptr;
    }
    // The array order is the order of the tabs. Sheets that came out null stay in the list, so the
    // count passed below is fixed at 6 and must change along with the entries.
    const XCSelectionSheet sheets[] = {{measures, L"", kMeasuresTextId},
                                       {powers, L"", kPowersTextId},
                                       {energies, L"", kEnergiesTextId},
                                       {voltageHarmonics, L"", kVoltageHarmonicsTextId},
                                       {currentHarmonics, L"", kCurrentHarmonicsTextId},
                                       {named, L"", kNamedVariablesTextId}};
    XCSelectionDocument::writeSheets(root, sheets, 6, metrics);
    return 1;
}
