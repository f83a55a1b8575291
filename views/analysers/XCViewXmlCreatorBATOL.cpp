/*
 * Lays out an analyser that measures consumed and generated values, as a five-sheet TEXT tab or as
 * ANALOG rows of bars and bar pairs. Tables give the boxes, their weights and their text ids, and
 * the build methods turn them into layouts, leaving out what the device does not offer. The energy
 * and cost pages are built by the same two methods for both views. Cost values and their resets
 * are addressed by variable names composed from the device name, a cost code and a tariff suffix.
 */
#include "views/analysers/XCViewXmlCreatorBATOL.h"

#include <cwchar>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView TV;

// Consumed and generated demand carry the same row caption, 271. The titles of their boxes, 32342
// and 32343, tell them apart.
const TV::RowLayout kBatolDemandRows[] = {
    {271, TV::CaptionFixed, 21, TV::MeasurePage, 0, 3, L"MD", 2, false, false},
};
const TV::RowLayout kBatolGeneratedDemandRows[] = {
    {271, TV::CaptionFixed, 22, TV::MeasurePage, 0, 3, L"NMD", 2, false, false},
};
// The index range 1 to 1 gives a single output.
const TV::RowLayout kBatolDigitalOutputRows[] = {
    {573, TV::CaptionIndexParam, 55, TV::MeasureNone, 1, 1, nullptr, -1, false, true},
};

// The boxes of the measure pages with their weights.
struct BatolBox {
    TV::BoxLayout box;
    // The box's share of its column, relative to the other boxes that were built there.
    int weight;
};
// The digital outputs must stay third, because the ANALOG view reaches them by position.
const BatolBox kBatolLeftBoxes[] = {
    {{24560, TV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)}, 5},
    {{24510, TV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)}, 4},
    {{571, TV::PageInstant, ANALYSER_ROWS(kBatolDigitalOutputRows)}, 3},
};
// On the minimum page the two demand boxes drop out, which leaves weights 8 and 8, so the two
// power boxes share the column equally.
const BatolBox kBatolRightBoxes[] = {
    {{32269, TV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)}, 8},
    {{32268, TV::PageAll, ANALYSER_ROWS(kAnalyserGeneratedPowerRows)}, 8},
    {{32342, TV::PageInstant | TV::PageMaximum, ANALYSER_ROWS(kBatolDemandRows)}, 3},
    {{32343, TV::PageInstant | TV::PageMaximum, ANALYSER_ROWS(kBatolGeneratedDemandRows)}, 3},
};
const TV::BoxLayout& kBatolDigitalOutputBox = kBatolLeftBoxes[2].box;

// The energy columns: consumed (32271) and generated (32270) energies.
const TV::EnergyEntry kBatolEnergies[] = {
    {L"AE", 24500, 32271},  {L"IE", 167, 32271},  {L"CE", 168, 32271},  {L"VAE", 32234, 32271},
    {L"NAE", 24500, 32270}, {L"NIE", 167, 32270}, {L"NCE", 168, 32270}, {L"NVAE", 32234, 32270},
};

// The ANALOG boxes: the single bars and the bar pairs (magnitude and the
// next one).
enum BatolBar {
    BatolPhaseVoltage,
    BatolLineVoltage,
    BatolVoltageDistortion,
    BatolCurrent,
    BatolNeutral,
    BatolCurrentDistortion,
    BatolFrequency,
    BatolAnalogInput,
    // Must stay last: it sizes the table below and the array of built bars.
    BatolBarCount
};
// One entry per BatolBar, in the same order, since buildAnalogView fills the array by number and
// reads it by name. The neutral and frequency boxes show a single bar, index 3 to 3, and so carry
// a fixed label, "N" and "L1".
const TV::BarBoxLayout kBatolBarBoxes[BatolBarCount] = {
    {342, 0, 0, 3, L"VPN", 6, false, nullptr, false}, {343, 1, 0, 3, L"VPP", 6, false, nullptr, false},
    {346, 3, 0, 3, L"DV", 2, false, nullptr, false},  {24510, 5, 0, 3, L"A", 2, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 2, false, L"N", false},     {347, 8, 0, 2, L"DA", 2, false, nullptr, false},
    {135, 4, 3, 3, L"HZ", 6, false, L"L1", true},     {32750, 52, 1, 1, L"AI1", 6, false, L"  ", true},
};
enum BatolPair {
    BatolActive,
    BatolCapacitive,
    BatolInductive,
    BatolApparent,
    BatolPf,
    BatolCos,
    BatolDemand,
    // Must stay last, as the size of the pair table.
    BatolPairCount
};
// Caption, magnitude, limit code, flags, three-phase total (phases L1..III).
struct BatolPairBox {
    int captionId;
    // The consumed magnitude. The generated partner is the next number, so demand 21 is paired
    // with 22.
    int magnitude;
    const wchar_t* limitCode;
    int limitFlags;
    bool total;
};
// In the order of BatolPair. The four powers have a three-phase total; power factor, cosine and
// demand do not.
const BatolPairBox kBatolPairBoxes[BatolPairCount] = {
    {24535, 9, L"AP", 2, true}, {344, 11, L"CP", 2, true},   {345, 13, L"IP", 2, true},
    {241, 15, L"VA", 2, true},  {133, 17, L"PF", 32, false}, {32961, 19, L"COS", 32, false},
    {271, 21, L"MD", 2, false},
};

// The order is part of the page: buildCostPage puts entries 0 to 2 in the upper group and treats 3
// and 4 as the counters that its buttons reset.
const wchar_t* const kBatolCostCodes[] = {L"TIME", L"COST", L"KGCO2", L"RCOST", L"RKGCO2"};

// Finds the text id of a cost code by comparing contents, not pointers. An unknown code gives 0,
// which buildCostRow takes as "no name", so a code added to kBatolCostCodes needs an entry here
// too.
int batolCostCaption(const wchar_t* code) {
    const struct {
        const wchar_t* code;
        int id;
    } captions[] = {
        {L"TIME", 666}, {L"COST", 25010}, {L"KGCO2", 38133}, {L"RCOST", 38251}, {L"RKGCO2", 38250}};
    for (const auto& c : captions)
        if (std::wcscmp(c.code, code) == 0)
            return c.id;
    return 0;
}

} // namespace

XCViewXmlCreatorBATOL::XCViewXmlCreatorBATOL(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorBATOL::~XCViewXmlCreatorBATOL() = default;

int XCViewXmlCreatorBATOL::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorBATOL::buildTextView(XmlNode* root) {
    // The order of the sheets is the order of the tabs, and the count passed to buildSheets must
    // follow the array.
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasurePage(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasurePage(2), L"SYSTEM-var_minim.png", 137},
        {buildEnergyPage(), L"SYSTEM-var_energy.png", 181},
        {buildCostPage(), L"SYSTEM-cost_16.png", 25010},
    };
    XCDriverControl* tab = buildSheets(sheets, 5);
    XCDriverLayoutVertical column(metrics);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column.addGap(kSizeSymbol0);
    column.addControl(tab, 100, true);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newSpacedResetRow(), kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    // Declared after column and so destroyed before it: view refers to the local column without
    // owning it, and the XML is written while both are alive.
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    view.addLayout(&column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

// Builds the two columns with their weights. A weight is stored only together with its box, so
// entry n of one list belongs to entry n of the other. On the maximum page the outputs are left
// out, and the left weights become 5 and 4.
XCDriverLayout* XCViewXmlCreatorBATOL::buildMeasurePage(int page) {
    std::vector<XCDriverControl*> left, right;
    std::vector<int> leftWeights, rightWeights;
    for (const BatolBox& entry : kBatolLeftBoxes)
        if (XCDriverControl* built = buildBoxFromTable(entry.box, page)) {
            left.push_back(built);
            leftWeights.push_back(entry.weight);
        }
    for (const BatolBox& entry : kBatolRightBoxes)
        if (XCDriverControl* built = buildBoxFromTable(entry.box, page)) {
            right.push_back(built);
            rightWeights.push_back(entry.weight);
        }
    // The labels match the indexes 0 to 3 of the phase rows.
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, leftWeights, right, rightWeights, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16), kSizeSymbol1);
}

// Places the energy columns next to each other; a column that comes back null is skipped and the
// rest close up.
XCDriverLayout* XCViewXmlCreatorBATOL::buildEnergyPage() {
    const int count = static_cast<int>(sizeof(kBatolEnergies) / sizeof(kBatolEnergies[0]));
    std::vector<XCDriverLayout*> columns;
    // The columns from left to right: tariff 0 with captions, then tariffs 1 and 2, then tariff 0
    // again without them. The captions are requested once, for the leftmost column.
    const struct {
        int tariff;
        bool captions;
    } order[] = {{0, true}, {1, false}, {2, false}, {0, false}};
    for (const auto& c : order)
        if (XCDriverLayout* column = buildEnergyColumn(kBatolEnergies, count, c.tariff, c.captions))
            columns.push_back(column);
    return buildEnergyColumnsPage(columns);
}

// Builds one line of the cost page. For a device named "Dev" and the code COST it looks for
// "Dev.COSTT1" and "Dev.COSTT2".
XCDriverLayout* XCViewXmlCreatorBATOL::buildCostRow(const wchar_t* code) {
    const XCWString name = device->getName();
    XCWString unit;
    std::vector<XCDriverControl*> values;
    for (const wchar_t* suffix : {L"T1", L"T2"}) {
        XCWString id = name;
        id += L".";
        id += code;
        id += suffix;
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(id, 0, &valueUnit);
        if (!value) {
            // The list can only be empty here on the first pass, so a missing T1 ends the row even
            // if T2 exists, while a missing T2 merely leaves the row with one value.
            if (values.empty())
                return nullptr;
            continue;
        }
        // The caption shows one unit for the whole row, the one that came with T1.
        if (values.empty())
            unit = valueUnit;
        setCentredValueFont(*value);
        values.push_back(value);
    }
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    // With id 0 the caption starts directly at the dash.
    if (const int id = batolCostCaption(code))
        caption->addText(textId(id).data());
    caption->addText(L" - ");
    caption->addText(textId(35076).data());
    if (!unit.isEmpty()) {
        caption->addText(L" (");
        caption->addText(unit.data());
        caption->addText(L")");
    }
    setCaptionFont(*caption);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    // The caption takes 34 and each value 33, which makes 100 with both tariffs and matches the
    // header of buildCostPage.
    row->addControl(caption, 34, true);
    for (XCDriverControl* value : values)
        row->addControl(value, 33, true);
    row->addGap(kSizeSymbol0);
    return row;
}

// Stacks a tariff header, up to five cost rows and, if there are resettable counters, a row of
// reset buttons. The page is returned even if no cost row could be built; it then holds the header
// alone.
XCDriverLayout* XCViewXmlCreatorBATOL::buildCostPage() {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    // An empty stretch as wide as the row captions, so that the tariff labels stand above the
    // values.
    header->addGap(34);
    for (int t = 1; t <= 2; ++t) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(622).data())->addIntegerParam(t);
        setCentredFont(*label);
        header->addControl(label, 33, true);
        header->addGap(kSizeSymbol1);
    }
    header->addGap(kSizeSymbol0);
    // One place per entry of kBatolCostCodes; the size, the loop limit and the fixed indexes below
    // depend on its five codes.
    XCDriverLayout* rows[5];
    for (int i = 0; i < 5; ++i)
        rows[i] = buildCostRow(kBatolCostCodes[i]);

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    // The same stretch of 50 is added again at the end, which keeps the block centred vertically.
    column->addGap(50);
    column->addOwnedLayout(header, kSizeSymbol1);
    // The gap is added even for a missing row, so an absent value closes up by the height of the
    // row but not by the gap.
    for (int i = 0; i < 3; ++i) {
        column->addGap(kSizeSymbol1);
        if (rows[i])
            column->addOwnedLayout(rows[i], kSizeSymbol1);
    }
    // The doubled gap sets the resettable counters apart from the rows above.
    if (rows[3]) {
        column->addGap(kSizeSymbol0);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(rows[3], kSizeSymbol1);
    }
    if (rows[4]) {
        column->addGap(kSizeSymbol1);
        column->addOwnedLayout(rows[4], kSizeSymbol1);
    }
    if (rows[3] || rows[4]) {
        // The resets of the cost and CO2 counters of both tariffs.
        const XCWString name = device->getName();
        XCDriverLayout* buttons = new XCDriverLayoutHorizontal(metrics);
        buttons->addGap(kSizeSymbol0);
        buttons->addGap(34);
        const struct {
            int textId;
            const wchar_t* code;
        } resets[] = {{38251, L"RCOST"}, {38250, L"RKGCO2"}};
        // One button covers both tariffs: the first one holds "Dev.RCOSTT1" and "Dev.RCOSTT2",
        // each with the value 0.0.
        for (const auto& reset : resets) {
            XCDriverControlForceValues* button = new XCDriverControlForceValues();
            button->addText(textId(reset.textId).data());
            for (const wchar_t* suffix : {L"T1", L"T2"}) {
                XCWString id = name;
                id += L".";
                id += reset.code;
                id += suffix;
                button->addVariable(id.data(), 0.0, false);
            }
            setCentredFont(*button);
            // Widths of 34, 33 and 33 again, which places the buttons below the value columns.
            buttons->addControl(button, 33, true);
            buttons->addGap(kSizeSymbol0);
        }
        column->addGap(kSizeSymbol1);
        column->addOwnedLayout(buttons, kSizeSymbol0);
    }
    column->addGap(50);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

// Builds the single bars, the consumed and generated pairs and the tab first, then lists them as
// rows from top to bottom.
void XCViewXmlCreatorBATOL::buildAnalogView(XmlNode* root) {
    XCDriverControl* bars[BatolBarCount];
    for (int i = 0; i < BatolBarCount; ++i)
        bars[i] = buildBarBoxFromTable(kBatolBarBoxes[i]);
    XCDriverControl* pairs[BatolPairCount];
    for (int i = 0; i < BatolPairCount; ++i) {
        // A new group for each pair, so that captions and limits of one do not reach the next.
        SVariableData group;
        group.magnitude = kBatolPairBoxes[i].magnitude;
        group.kind = -1;
        // Indexes 0 to 3 are L1, L2, L3 and the three-phase value.
        group.firstIndex = 0;
        group.lastIndex = 3;
        group.addCaptionId(kBatolPairBoxes[i].captionId);
        group.limits.code = kBatolPairBoxes[i].limitCode;
        group.limits.flags = kBatolPairBoxes[i].limitFlags;
        group.limits.threePhaseTotal = kBatolPairBoxes[i].total;
        pairs[i] = buildPairBarBox(group);
    }
    // Requested for page 0, the only one this box is marked for.
    XCDriverControl* digitalOutputs = buildBoxFromTable(kBatolDigitalOutputBox, 0);
    // These are new layouts made by the same methods as in the TEXT view, not shared objects.
    XCDriverLayout* energy = buildEnergyPage();
    XCDriverLayout* cost = buildCostPage();
    XCDriverControl* tab = nullptr;
    if (energy || cost) {
        const SheetLayout sheets[] = {{energy, L"SYSTEM-var_energy.png", 181},
                                      {cost, L"SYSTEM-cost_16.png", 25010}};
        tab = buildSheets(sheets, 2);
    }
    std::vector<AnalogRow> rows;
    rows.push_back(
        {buildRowOfPresent({bars[BatolPhaseVoltage], bars[BatolLineVoltage], bars[BatolVoltageDistortion]},
                           false),
         3, 0, 5});
    rows.push_back(
        {buildRowOfPresent({bars[BatolCurrent], bars[BatolNeutral], bars[BatolCurrentDistortion]}, false), 3,
         0, 5});
    rows.push_back({buildRowOfPresent({bars[BatolFrequency], bars[BatolAnalogInput]}, false), 2, 0, 5});
    rows.push_back({buildRowOfPresent({pairs[BatolActive], pairs[BatolCapacitive]}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({pairs[BatolInductive], pairs[BatolApparent]}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({pairs[BatolPf], pairs[BatolCos]}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({pairs[BatolDemand]}, true), 2, 0, 6});
    // The stretches 25, 50 and 25 put the output box in the middle half of the row.
    rows.push_back({buildPaddedBox(digitalOutputs, 25, 50, 25), 0, 4, 5});
    rows.push_back({buildPaddedBox(tab, kSizeSymbol0, 100, kSizeSymbol0), 0, 14, 16});
    writeAnalogRows(root, rows);
}
