/*
 * Builds the XML view of an analyser with one set of voltages and four circuits, in a text form
 * and an analog form. createXml first copies the circuit modes and names from the driver into the
 * object, and buildTextView and buildAnalogView rely on that copy, adding nothing when the read
 * failed. Both forms go through buildCircuitTab, which gives a three-phase circuit one sheet and a
 * single-phase circuit up to three. The sheets are put together from boxes that constant tables
 * describe, and a circuit box or row that comes back null is left out.
 */
#include "views/analysers/XCViewXmlCreatorTUJEK.h"

#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView TV;

// The position of a code is the circuit index that also selects the entry in singlePhaseFlags and
// circuitNames. With another order, the values fetched by code would stand beside the mode and
// name of a different circuit.
const wchar_t* const kTujekCircuitCodes[4] = {L"C1", L"C2", L"C3", L"C4"};
// Three captions per circuit, read as 3 * circuit + sub-circuit. Circuit index 1 with sub-circuit
// index 2 gives entry 5, "2/3S1". Three-phase circuits do not use this list.
const wchar_t* const kTujekSubCircuitCaptions[12] = {L"1/1S1", L"1/2S1", L"1/3S1", L"2/1S1",
                                                     L"2/2S1", L"2/3S1", L"3/1S1", L"3/2S1",
                                                     L"3/3S1", L"4/1S1", L"4/2S1", L"4/3S1"};

// Caption, caption rule, magnitude, measure, phases, limit code, limit
// flags, three-phase total, one value row per index.
const TV::RowLayout kTujekCurrentRows[] = {
    {24510, TV::CaptionFixed, 5, TV::MeasurePage, 0, 3, L"A", 2, false, false},
    {127, TV::CaptionFixed, 8, TV::MeasurePage, 0, 3, L"DA", 2, false, false},
};
// The first row covers indices 0 to 3, so it fills all four columns. The other two start and end
// at index 3 and so show the total alone.
const TV::RowLayout kTujekDemandRows[] = {
    {33931, TV::CaptionFixed, 21, TV::MeasurePage, 0, 3, L"MD", 2, false, false},
    {33929, TV::CaptionFixed, 23, TV::MeasurePage, 3, 3, L"MDAP", 2, false, false},
    {33930, TV::CaptionFixed, 31, TV::MeasurePage, 3, 3, L"MDVA", 2, false, false},
};
// The same rows and captions as the consumed demand, with each magnitude one higher (21 becomes
// 22, 23 becomes 24, 31 becomes 32) and an N before the limit code.
const TV::RowLayout kTujekGeneratedDemandRows[] = {
    {33931, TV::CaptionFixed, 22, TV::MeasurePage, 0, 3, L"NMD", 2, false, false},
    {33929, TV::CaptionFixed, 24, TV::MeasurePage, 3, 3, L"NMDAP", 2, false, false},
    {33930, TV::CaptionFixed, 32, TV::MeasurePage, 3, 3, L"NMDVA", 2, false, false},
};
// The energies of single-phase circuits, one column per sub-circuit.
const TV::RowLayout kTujekSubCircuitEnergyRows[] = {
    {129, TV::CaptionFixed, 34, TV::MeasureNone, 0, 3, L"AE", -1, false, false},
    {130, TV::CaptionFixed, 38, TV::MeasureNone, 0, 3, L"CE", -1, false, false},
    {131, TV::CaptionFixed, 44, TV::MeasureNone, 0, 3, L"IE", -1, false, false},
    {132, TV::CaptionFixed, 50, TV::MeasureNone, 0, 3, L"VAE", -1, false, false},
};
// Each generated magnitude is the consumed one plus 1: 34 and 35, 38 and 39, 44 and 45, 50 and 51.
// buildEnergyPairRow depends on the same step when it puts both directions in one row.
const TV::RowLayout kTujekGeneratedSubCircuitEnergyRows[] = {
    {129, TV::CaptionFixed, 35, TV::MeasureNone, 0, 3, L"NAE", -1, false, false},
    {130, TV::CaptionFixed, 39, TV::MeasureNone, 0, 3, L"NCE", -1, false, false},
    {131, TV::CaptionFixed, 45, TV::MeasureNone, 0, 3, L"NIE", -1, false, false},
    {132, TV::CaptionFixed, 51, TV::MeasureNone, 0, 3, L"NVAE", -1, false, false},
};

const TV::BoxLayout kTujekVoltageBox = {24560, TV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)};
const TV::BoxLayout kTujekCurrentBox = {24510, TV::PageAll, ANALYSER_ROWS(kTujekCurrentRows)};
// Entry 0 is consumed and entry 1 generated. The demand and sub-circuit energy boxes below keep
// the same order, because their builders choose with generated ? 1 : 0.
const TV::BoxLayout kTujekPowerBoxes[2] = {
    {32269, TV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)},
    {32268, TV::PageAll, ANALYSER_ROWS(kAnalyserGeneratedPowerRows)},
};
// The page mask names the instantaneous and maximum pages only, so the demands have no place on
// the minimum page.
const TV::BoxLayout kTujekDemandBoxes[2] = {
    {32342, TV::PageInstant | TV::PageMaximum, ANALYSER_ROWS(kTujekDemandRows), true},
    {32343, TV::PageInstant | TV::PageMaximum, ANALYSER_ROWS(kTujekGeneratedDemandRows), true},
};
// These boxes serve single-phase circuits. For a three-phase circuit buildEnergyBox takes only the
// captions and magnitudes of the consumed rows and builds its own box.
const TV::BoxLayout kTujekSubCircuitEnergyBoxes[2] = {
    {35076, TV::PageInstant, ANALYSER_ROWS(kTujekSubCircuitEnergyRows)},
    {35075, TV::PageInstant, ANALYSER_ROWS(kTujekGeneratedSubCircuitEnergyRows)},
};
const TV::BoxLayout kTujekOutputsBox = {571, TV::PageInstant, ANALYSER_ROWS(kCompactDigitalOutputRows)};

// The bar boxes of a circuit's analog sheet.
enum TujekCircuitBar {
    // The order must match kTujekCircuitBars, which is indexed by these values. It also carries
    // meaning: buildAnalogCircuitSheet asks for a bar pair for each value from TujekBarDemand on,
    // so a new single bar belongs before that value and a new pair after it.
    TujekBarCurrent,
    TujekBarCurrentDistortion,
    TujekBarDemand,
    TujekBarDemandActive,
    TujekBarDemandApparent,
    TujekBarActive,
    TujekBarCapacitive,
    TujekBarInductive,
    TujekBarApparent,
    TujekBarPowerFactor,
    TujekBarCosPhi,
    TujekBarCount
};
// The boxes from TujekBarDemand on are bar pairs (consumed beside
// generated).
const TV::BarBoxLayout kTujekCircuitBars[TujekBarCount] = {
    {24510, 5, 0, 2, L"A", 2, false, nullptr, false},
    {347, 8, 0, 2, L"DA", 2, false, nullptr, false},
    {33931, 21, 0, 3, L"MD", 2, false, nullptr, false},
    {33929, 23, 0, 3, L"MDAP", 2, false, nullptr, false},
    {33930, 31, 0, 3, L"MDVA", 2, false, nullptr, false},
    {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},
    {344, 11, 0, 3, L"CP", 2, true, nullptr, false},
    {345, 13, 0, 3, L"IP", 2, true, nullptr, false},
    {241, 15, 0, 3, L"VA", 2, true, nullptr, false},
    {133, 17, 0, 3, L"PF", 32, false, nullptr, false},
    {32961, 19, 0, 3, L"COS", 32, false, nullptr, false},
};

// The energy boxes of the analog sheets: magnitude and caption.
const struct {
    // The same consumed magnitudes as in kTujekSubCircuitEnergyRows, but with captions of their
    // own. The sheet places entries 0 to 2 in one row and entry 3 in a row below.
    int magnitude;
    int captionId;
} kTujekEnergyValues[4] = {{34, 24502}, {38, 520}, {44, 521}, {50, 32235}};

// Column headings in index order: 0 to 2 are the single phases or sub-circuits and 3 is the total.
// Both lists need four entries, since newCircuitHeaderBox passes a count of 4 for either.
const wchar_t* const kTujekPhaseLabels[4] = {L"L1", L"L2", L"L3", L"III"};
const wchar_t* const kTujekSubCircuitLabels[4] = {L"1S1", L"2S1", L"3S1", L"III"};

} // namespace

// The dynamic_cast leaves driver null when the device is of another type. That is allowed here:
// createXml tests the pointer and then treats the circuits as not read.
XCViewXmlCreatorTUJEK::XCViewXmlCreatorTUJEK(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn),
      driver(dynamic_cast<XCDriverDeviceTUJEK*>(deviceIn)), singlePhaseFlags{false, false, false, false},
      circuitsRead(false) {}

XCViewXmlCreatorTUJEK::~XCViewXmlCreatorTUJEK() = default;

// The configuration has to be copied before createModelXml runs, because the tab and sheet
// builders take the modes and names from the members and do not ask the driver again. Keeping one
// copy also means that all pages of a document agree on which circuits are split.
int XCViewXmlCreatorTUJEK::createXml(XmlDocument& document, const XCWString& type) {
    XCDriverDeviceTUJEK::CircuitConfiguration circuits;
    circuitsRead = driver != nullptr && driver->readCircuitConfiguration(circuits);
    // After a failed read the flags and names keep their former values. circuitsRead is what stops
    // the two view builders from using them.
    if (circuitsRead)
        for (int c = 0; c < 4; ++c) {
            singlePhaseFlags[c] = circuits.circuitIsSinglePhase[c];
            for (int s = 0; s < 3; ++s)
                circuitNames[c][s] = circuits.circuitNames[c][s];
        }
    return createModelXml(document, type);
}

// The reverse of kTujekCircuitCodes: "C3" gives 2. An empty or unknown code gives -1, and the
// sheet builders test for that before they index any member array.
int XCViewXmlCreatorTUJEK::circuitIndex(const XCWString& circuit) {
    for (int c = 0; c < 4; ++c)
        if (circuit.equals(kTujekCircuitCodes[c]))
            return c;
    return -1;
}

// ---------------------------------------------------------------- rows

XCDriverLayout* XCViewXmlCreatorTUJEK::buildCircuitValueRow(SVariableData& group, const XCWString& circuit,
                                                            int highlight, bool subCircuits) {
    // A row has four columns, for indices 0 to 3. A group with index -1, as buildEnergyBox sets up
    // for a three-phase circuit, is refused here and has to go through buildEnergyPairRow.
    if (group.firstIndex < 0 || group.lastIndex > 3)
        return nullptr;
    // The base class name is needed: without it this method would call itself without end.
    return XCXmlCreatorView::buildCircuitValueRow(group, circuit, highlight, subCircuits);
}

// Looks up the consumed value at group.magnitude and the generated one at the next magnitude, then
// lays out caption, consumed and generated with widths 34, 33 and 33, which add up to 100. The
// caption carries the unit once for both values.
XCDriverLayout* XCViewXmlCreatorTUJEK::buildEnergyPairRow(SVariableData& group, const XCWString& circuit) {
    const XCWString name = device->getName();
    XCDriverControl* values[2] = {nullptr, nullptr};
    XCWString unit;
    for (int side = 0; side < 2; ++side) {
        XCWString id = name;
        id += L".";
        // For the magnitude 34, side 0 asks for 34 and side 1 for 35. The device name and a dot go
        // before the mnemonic to form the full variable id.
        id += mnemonic(group.magnitude + side, group.kind, group.firstIndex, circuit);
        XCWString valueUnit;
        values[side] = newValueWidget(id, 0, &valueUnit);
        // The unit comes from the first side that has a widget and a non-empty unit, so a row with
        // only the generated value still shows one.
        if (values[side] && unit.isEmpty())
            unit = valueUnit;
    }
    // Checked before any label or layout is created, so nothing has to be released on this path.
    // One missing side is accepted and handled below.
    if (!values[0] && !values[1])
        return nullptr;
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    // The texts are copied because the group stays with the caller, which clears it and fills it
    // again for the next row.
    for (const XCDriverControl::XCText* text : group.captions)
        caption->addTextCopy(*text);
    if (!unit.isEmpty()) {
        caption->addText(L" (");
        caption->addText(unit.data());
        caption->addText(L")");
    }
    setCaptionFont(*caption);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(caption, 34, true);
    for (XCDriverControl* value : values) {
        row->addGap(kSizeSymbol0);
        // A missing side leaves a gap of the same width 33, so that the other value stays under
        // its own + or - heading.
        if (value)
            row->addControl(value, 33, true);
        else
            row->addGap(33);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

// ---------------------------------------------------------------- boxes

XCDriverControl* XCViewXmlCreatorTUJEK::buildVoltageBox(int kind) {
    // The voltages belong to the whole device, hence the empty circuit code and the highlight -1,
    // which stands for no sub-circuit.
    return buildBoxFromTable(kTujekVoltageBox, kind, XCWString(), -1, false);
}

XCDriverControl* XCViewXmlCreatorTUJEK::buildCurrentBox(int kind, const XCWString& circuit, int highlight) {
    return buildBoxFromTable(kTujekCurrentBox, kind, circuit, highlight, false);
}

XCDriverControl* XCViewXmlCreatorTUJEK::buildPowerBox(int kind, bool generated, const XCWString& circuit,
                                                      int highlight) {
    return buildBoxFromTable(kTujekPowerBoxes[generated ? 1 : 0], kind, circuit, highlight, false);
}

XCDriverControl* XCViewXmlCreatorTUJEK::buildMaxDemandBox(int kind, bool generated, const XCWString& circuit,
                                                          int highlight) {
    return buildBoxFromTable(kTujekDemandBoxes[generated ? 1 : 0], kind, circuit, highlight, false);
}

XCDriverControl* XCViewXmlCreatorTUJEK::buildDigitalOutputsBox(int kind) {
    return buildBoxFromTable(kTujekOutputsBox, kind);
}

// Energies appear for kind 0 alone. A single-phase circuit gets one table box per direction, while
// a three-phase circuit gets one box with a heading row and a consumed and generated pair per
// energy. The caller may therefore ask for both directions in either mode and drop the null
// results.
XCDriverControl* XCViewXmlCreatorTUJEK::buildEnergyBox(int kind, const XCWString& circuit, int highlight,
                                                       bool single, bool generated) {
    if (kind != 0)
        return nullptr;
    if (single)
        return buildBoxFromTable(kTujekSubCircuitEnergyBoxes[generated ? 1 : 0], kind, circuit, highlight,
                                 true);
    // A three-phase circuit shows both directions in the consumed box.
    if (generated)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    XCDriverLayout* heading = new XCDriverLayoutHorizontal(metrics);
    heading->addGap(kSizeSymbol0);
    heading->addGap(34);
    // The + and - headings use the widths 34, 33 and 33 of buildEnergyPairRow. Change them in both
    // places or the signs no longer stand above their values.
    for (const wchar_t* sign : {L"+", L"-"}) {
        heading->addGap(kSizeSymbol0);
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(sign);
        setHeaderFont(*label);
        heading->addControl(label, 33, true);
    }
    heading->addGap(kSizeSymbol0);
    rows.push_back(heading);
    SVariableData group;
    for (const RowLayout& layout : kTujekSubCircuitEnergyRows) {
        // One group serves all four rows, so the caption of the previous row must be removed
        // before the next is added; otherwise the captions would pile up.
        group.clearTexts();
        group.magnitude = layout.magnitude;
        // No kind and no phase index: the pair row shows one value per direction for the circuit
        // as a whole.
        group.kind = -1;
        group.firstIndex = group.lastIndex = -1;
        group.addCaptionId(layout.captionId);
        if (XCDriverLayout* row = buildEnergyPairRow(group, circuit))
            rows.push_back(row);
    }
    return buildLayoutsBox(textId(181).data(), rows, false, -1, true);
}

// ---------------------------------------------------------------- text form

void XCViewXmlCreatorTUJEK::buildTextView(XmlNode* root) {
    if (!circuitsRead)
        return;
    // The pages are built while this array is filled, in the order of the tabs. The caption ids do
    // not follow the kind: maximum, kind 1, has 136 and instantaneous, kind 0, has 138. A layout
    // can be null, as when buildCurrentHarmonicsSheet gives up, and the count 5 passed below must
    // match the number of entries.
    const SheetLayout sheets[] = {
        {buildTextKindPage(0), L"SYSTEM-var_instant.png", 138},
        {buildTextKindPage(1), L"SYSTEM-var_maxim.png", 136},
        {buildTextKindPage(2), L"SYSTEM-var_minim.png", 137},
        {buildVoltageHarmonicsSheet(), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildCurrentHarmonicsSheet(), L"SYSTEM-var_armonic_current.png", 809},
    };
    writeTabView(root, buildSheets(sheets, 5), newResetRow());
}

// The caption column of 36 and four value columns of 16 make 100, the full width.
XCDriverControl* XCViewXmlCreatorTUJEK::newCircuitHeaderBox(bool single) {
    return buildPhaseHeaderBox(single ? kTujekSubCircuitLabels : kTujekPhaseLabels, 4, 36, 16);
}

// A three-phase circuit uses its first name, since buildCircuitTab passes sub-circuit 0 for it.
// The indices are not checked here; both sheet builders check them before calling.
XCDriverControl* XCViewXmlCreatorTUJEK::newCircuitNameLabel(int circuit, int subCircuit) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(circuitNames[circuit][subCircuit].data());
    setCaptionFont(*label);
    return label;
}

// Walks the four circuits and adds one sheet for a three-phase circuit or one for each of three
// sub-circuits. Two three-phase and two single-phase circuits give up to 2 * 1 + 2 * 3 = 8 sheets.
// A negative kind selects the analog sheets, any other the text sheets of that kind.
XCDriverControl* XCViewXmlCreatorTUJEK::buildCircuitTab(int kind) {
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (int c = 0; c < 4; ++c) {
        const bool single = singlePhaseFlags[c];
        const XCWString circuit(kTujekCircuitCodes[c]);
        for (int j = 0; j < (single ? 3 : 1); ++j) {
            XCDriverLayout* layout =
                kind < 0 ? buildAnalogCircuitSheet(circuit, j) : buildTextCircuitSheet(kind, circuit, j);
            if (!layout)
                continue;
            XCDriverControlTab::Sheet* sheet =
                tab->addSheet(layout, single ? L"REZI-monofasic.png" : L"REZI-trifasic.png");
            // A sub-circuit has a fixed caption from the list. A three-phase circuit has a
            // translated text with its number as parameter, counted from 1, so index 0 shows 1.
            if (single)
                tab->addSheetText(sheet, kTujekSubCircuitCaptions[3 * c + j]);
            else
                tab->addSheetText(sheet, textId(32147).data())->addIntegerParam(c + 1);
            sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                        XCDriverControlFont::Center);
        }
    }
    return tab;
}

// Places the voltages and outputs side by side above the circuit tab. Kind -1, which
// buildCircuitTab understands as analog, is refused here because this page exists only in the text
// form.
XCDriverLayout* XCViewXmlCreatorTUJEK::buildTextKindPage(int kind) {
    if (kind < 0 || kind > 2)
        return nullptr;
    std::vector<XCDriverControl*> left, right;
    if (XCDriverControl* voltages = buildVoltageBox(kind))
        left.push_back(voltages);
    if (XCDriverControl* outputs = buildDigitalOutputsBox(kind))
        right.push_back(outputs);
    XCDriverLayout* heading = new XCDriverLayoutHorizontal(metrics);
    heading->addGap(kSizeSymbol0);
    // The phase headings stand over the left half, where the voltages are. The right half holds
    // the outputs and gets an empty gap of the same width.
    heading->addControl(newCircuitHeaderBox(false), 50, true);
    heading->addGap(kSizeSymbol0);
    heading->addGap(50);
    heading->addGap(kSizeSymbol0);
    XCDriverLayout* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addGap(kSizeSymbol0);
    // The weight list is sized from the box list, so the two stay equal in length even when the
    // column is empty.
    columns->addOwnedLayout(buildWeightedColumn(left, std::vector<int>(left.size(), 4), kSizeSymbol0), 50);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(buildWeightedColumn(right, std::vector<int>(right.size(), 4), kSizeSymbol0), 50);
    columns->addGap(kSizeSymbol0);
    const int f = fontHeightMm();
    const int g = gapHeightMm();
    XCDriverLayout* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(heading, kSizeSymbol1);
    // Room for four lines of text with a gap before, between and after them, hence 4 and 5. The
    // tab below follows the same pattern with 19 and 20.
    page->addOwnedLayout(columns, 4 * f + 5 * g);
    page->addGap(kSizeSymbol0);
    page->addControl(buildCircuitTab(kind), 19 * f + 20 * g, true);
    return page;
}

// One sheet: the name on top, a phase heading over each half, then current, energy and demand
// boxes on the left and power boxes on the right. Boxes that are null for this kind or mode are
// skipped together with their weight.
XCDriverLayout* XCViewXmlCreatorTUJEK::buildTextCircuitSheet(int kind, const XCWString& circuit,
                                                             int subCircuit) {
    const int c = circuitIndex(circuit);
    if (c < 0 || subCircuit < 0 || subCircuit > 2)
        return nullptr;
    const bool single = singlePhaseFlags[c];
    // The sub-circuit to highlight, or -1 for a three-phase circuit. The boxes of a single-phase
    // circuit thus differ between its three sheets only in this argument.
    const int h = single ? subCircuit : -1;
    const struct {
        XCDriverControl* box;
        int weight;
    } leftBoxes[] = {
        {buildCurrentBox(kind, circuit, h), 3},
        {buildEnergyBox(kind, circuit, h, single, false), 5},
        {buildEnergyBox(kind, circuit, h, single, true), 5},
        {buildMaxDemandBox(kind, false, circuit, h), single ? 2 : 3},
        {buildMaxDemandBox(kind, true, circuit, h), single ? 1 : 3},
    };
    std::vector<XCDriverControl*> left, right;
    std::vector<int> leftWeights, rightWeights;
    // Box and weight are added together, because buildWeightedColumn takes two lists that must
    // match entry by entry.
    for (const auto& entry : leftBoxes)
        if (entry.box) {
            left.push_back(entry.box);
            leftWeights.push_back(entry.weight);
        }
    for (XCDriverControl* box :
         {buildPowerBox(kind, false, circuit, h), buildPowerBox(kind, true, circuit, h)})
        if (box) {
            right.push_back(box);
            rightWeights.push_back(6);
        }
    XCDriverLayout* name = new XCDriverLayoutHorizontal(metrics);
    name->addGap(kSizeSymbol0);
    name->addControl(newCircuitNameLabel(c, subCircuit), 100, true);
    name->addGap(kSizeSymbol0);
    XCDriverLayout* headings = new XCDriverLayoutHorizontal(metrics);
    headings->addGap(kSizeSymbol0);
    headings->addControl(newCircuitHeaderBox(single), 50, true);
    headings->addGap(kSizeSymbol0);
    headings->addControl(newCircuitHeaderBox(single), 50, true);
    headings->addGap(kSizeSymbol0);
    XCDriverLayout* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(buildWeightedColumn(left, leftWeights, kSizeSymbol0), 50);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(buildWeightedColumn(right, rightWeights, kSizeSymbol0), 50);
    columns->addGap(kSizeSymbol0);
    XCDriverLayout* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addOwnedLayout(name, kSizeSymbol1);
    sheet->addOwnedLayout(headings, kSizeSymbol1);
    sheet->addOwnedLayout(columns, 100);
    return sheet;
}

XCDriverLayout* XCViewXmlCreatorTUJEK::buildVoltageHarmonicsSheet() {
    return buildHarmonicColumnsPage(57, 15, 15, true);
}

// Four columns of width 25, one per circuit, each with a header above its harmonics box. The sheet
// is all or nothing: if one circuit yields no box, the whole sheet is null.
XCDriverLayout* XCViewXmlCreatorTUJEK::buildCurrentHarmonicsSheet() {
    XCDriverLayout* columns[4] = {nullptr, nullptr, nullptr, nullptr};
    bool all = true;
    for (int c = 0; c < 4; ++c) {
        std::vector<XCDriverLayout*> rows = buildHarmonicRows(56, 1, 15, XCWString(kTujekCircuitCodes[c]));
        XCDriverControl::XCText caption(textId(32147).data());
        caption.addIntegerParam(c + 1);
        XCDriverControl* box = buildEqualLayoutsBox(caption, rows, true);
        if (!box) {
            all = false;
            continue;
        }
        XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
        column->addGap(kSizeSymbol0);
        column->addControl(buildHarmonicHeaderBox(), kSizeSymbol1, true);
        column->addControl(box, 100, true);
        column->addGap(kSizeSymbol0);
        columns[c] = column;
    }
    // Columns that were already built have no page to own them yet, so they are deleted here.
    // Entries of failed circuits are still null, and deleting null does nothing.
    if (!all) {
        for (XCDriverLayout* column : columns)
            delete column;
        return nullptr;
    }
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    for (XCDriverLayout* column : columns) {
        page->addOwnedLayout(column, 25);
        page->addGap(kSizeSymbol0);
    }
    return page;
}

// ---------------------------------------------------------------- analog form

XCDriverControl* XCViewXmlCreatorTUJEK::buildBarBox(SVariableData& group, const XCWString& circuit,
                                                    int highlight) {
    return buildCircuitPhaseBox(group, circuit, highlight);
}

XCDriverControl* XCViewXmlCreatorTUJEK::buildBarPairBox(const SVariableData& group, const XCWString& circuit,
                                                        int highlight) {
    return buildCircuitPairBarBox(group, circuit, highlight);
}

// Voltage and current differ in magnitude, caption and limit code. The captions 808 and 809 are
// those of the harmonics tabs in the text form. The rows argument is required by the call, but its
// value is not used here.
XCDriverControl* XCViewXmlCreatorTUJEK::buildHarmonicBarsBox(bool voltage, const XCWString& circuit) {
    int rows = 0;
    return buildHarmonicBarBox(voltage ? 57 : 56, 15, voltage ? 808 : 809, voltage ? L"VI1" : L"AI1", circuit,
                               rows);
}

// Builds the bar, harmonic and energy boxes first and then arranges them in rows, leaving out rows
// that are null. An unknown circuit code or a sub-circuit outside 0 to 2 gives null, and
// buildCircuitTab then adds no sheet.
XCDriverLayout* XCViewXmlCreatorTUJEK::buildAnalogCircuitSheet(const XCWString& circuit, int subCircuit) {
    const int c = circuitIndex(circuit);
    if (c < 0 || subCircuit < 0 || subCircuit > 2)
        return nullptr;
    const bool single = singlePhaseFlags[c];
    const int h = single ? subCircuit : -1;
    XCDriverControl* bars[TujekBarCount];
    // The last argument asks for a consumed and generated pair. It is false for the current and
    // its distortion, indices 0 and 1, and true from index 2 on.
    for (int i = 0; i < TujekBarCount; ++i)
        bars[i] = buildCircuitBarBoxFromTable(kTujekCircuitBars[i], circuit, h, i >= TujekBarDemand);
    XCDriverControl* harmonics = buildHarmonicBarsBox(false, circuit);
    XCDriverControl* energies[4];
    for (int i = 0; i < 4; ++i)
        energies[i] = buildEnergyValuesBox(kTujekEnergyValues[i].magnitude, kTujekEnergyValues[i].captionId,
                                           circuit, single, h);

    // The maximum demands: all three, or the current demand alone in the
    // middle; any other mixture shows none of them.
    XCDriverLayout* demandRow = nullptr;
    XCDriverControl* demand[3] = {bars[TujekBarDemand], bars[TujekBarDemandActive],
                                  bars[TujekBarDemandApparent]};
    if (demand[0] && demand[1] && demand[2]) {
        std::vector<XCDriverControl*> all(demand, demand + 3);
        demandRow = buildRowOfUpToThree(all, false);
    } else if (demand[0] && !demand[1] && !demand[2]) {
        std::vector<XCDriverControl*> alone{demand[0]};
        demandRow = buildRowOfUpToThree(alone, false);
    } else {
        // In a mixture, for example current and active demand without apparent, no row takes these
        // boxes over, so they are deleted here. The demand entries of bars must not be used after
        // this point.
        for (XCDriverControl* box : demand)
            delete box;
    }

    const int t = threeAndHalfFontHeightMm();
    const int f = fontHeightMm();
    const int g = gapHeightMm();
    // Each height allows for n lines and n + 1 gaps: a bar row of four lines takes 4 * t + 5 * g
    // and the harmonics 15 * t + 16 * g. Bars count in the taller unit t, energy values in plain
    // text lines f.
    const struct {
        XCDriverLayout* layout;
        int size;
    } rows[] = {
        {buildRowOfPresent({bars[TujekBarCurrent], bars[TujekBarCurrentDistortion]}, false), 3 * t + 4 * g},
        {buildRowOfPresent({bars[TujekBarActive], bars[TujekBarCapacitive]}, true), 4 * t + 5 * g},
        {buildRowOfPresent({bars[TujekBarInductive], bars[TujekBarApparent]}, true), 4 * t + 5 * g},
        {buildRowOfPresent({bars[TujekBarPowerFactor], bars[TujekBarCosPhi]}, true), 4 * t + 5 * g},
        {demandRow, 4 * t + 5 * g},
        {buildPaddedBox(harmonics, kSizeSymbol0, 100, kSizeSymbol0), 15 * t + 16 * g},
        {buildRowOfPresent({energies[0], energies[1], energies[2]}, false), 5 * f + 6 * g},
        {buildRowOfPresent({energies[3]}, false), 5 * f + 6 * g},
    };
    XCDriverLayout* name = new XCDriverLayoutHorizontal(metrics);
    name->addGap(kSizeSymbol0);
    name->addControl(newCircuitNameLabel(c, subCircuit), 100, true);
    name->addGap(kSizeSymbol0);
    XCDriverLayout* sheet = new XCDriverLayoutVertical(metrics);
    sheet->addGap(kSizeSymbol0);
    sheet->addOwnedLayout(name, kSizeSymbol1);
    sheet->addGap(kSizeSymbol0);
    // The gap is added together with its row, so a missing row leaves no double gap behind.
    for (const auto& row : rows) {
        if (!row.layout)
            continue;
        sheet->addOwnedLayout(row.layout, row.size);
        sheet->addGap(kSizeSymbol0);
    }
    return sheet;
}

// Stacks voltage bars, frequency, the circuit tab, voltage harmonics and outputs. As in the text
// form, nothing is added without the circuit configuration, not even the voltages, which do not
// depend on it.
void XCViewXmlCreatorTUJEK::buildAnalogView(XmlNode* root) {
    if (!circuitsRead)
        return;
    XCDriverControl* phaseVoltage = buildBarBoxFromTable(kCompactBarBoxes[CompactBarPhaseVoltage]);
    XCDriverControl* lineVoltage = buildBarBoxFromTable(kCompactBarBoxes[CompactBarLineVoltage]);
    XCDriverControl* distortion = buildBarBoxFromTable(kCompactBarBoxes[CompactBarVoltageDistortion]);
    XCDriverControl* frequency = buildBarBoxFromTable(kCompactBarBoxes[CompactBarFrequency]);
    XCDriverControl* harmonics = buildHarmonicBarsBox(true, XCWString());
    // The outputs box is defined for the instantaneous page only, so kind 0 is the one to ask for.
    XCDriverControl* outputs = buildDigitalOutputsBox(0);
    XCDriverLayout* tabRow = new XCDriverLayoutHorizontal(metrics);
    tabRow->addGap(kSizeSymbol0);
    // Kind -1 makes the tab use buildAnalogCircuitSheet instead of the text sheets.
    tabRow->addControl(buildCircuitTab(-1), 100, true);
    tabRow->addGap(kSizeSymbol0);
    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent({phaseVoltage, lineVoltage, distortion}, false), 3, 0, 4});
    rows.push_back({buildRowOfPresent({frequency}, false), 3, 0, 4});
    rows.push_back({tabRow, 0, 102, 101});
    rows.push_back({buildPaddedBox(harmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 16});
    rows.push_back({buildRowOfPresent({outputs}, false), 0, 4, 5});
    writeAnalogRows(root, rows);
}
