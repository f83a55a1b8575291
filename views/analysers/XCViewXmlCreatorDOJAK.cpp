/*
 * Lays out an analyser with consumed and generated values, harmonics and one analog input, as a
 * TEXT tab or as ANALOG rows. Constant tables describe the boxes, and the code adds what they
 * cannot express: energies in which the consumed value and the generated one, at the next
 * magnitude number, share a row or a box. The energy methods try both sides and keep the place of
 * a missing one, so the signs and positions stay meaningful. Each view finishes by writing the
 * assembled layout to the XML node it was given.
 */
#include "views/analysers/XCViewXmlCreatorDOJAK.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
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

typedef XCXmlCreatorView DV;

// Used for voltage and current in both views, so a change here alters the harmonics page and the
// harmonic bars together.
const int kDojakHarmonicOrders = 15;

// Each magnitude is one above its consumed counterpart: active power is 9 in the pair table below
// and 10 here. Power factor and cosine use the flags 32 and have no three-phase total.
const DV::RowLayout kDojakGeneratedPowerRows[] = {
    {129, DV::CaptionFixed, 10, DV::MeasurePage, 0, 3, L"NAP", 2, true, false},
    {130, DV::CaptionFixed, 12, DV::MeasurePage, 0, 3, L"NCP", 2, true, false},
    {131, DV::CaptionFixed, 14, DV::MeasurePage, 0, 3, L"NIP", 2, true, false},
    {132, DV::CaptionFixed, 16, DV::MeasurePage, 0, 3, L"NVA", 2, true, false},
    {133, DV::CaptionFixed, 18, DV::MeasurePage, 0, 3, L"NPF", 32, false, false},
    {32961, DV::CaptionFixed, 20, DV::MeasurePage, 0, 3, L"NCOS", 32, false, false},
};
const DV::RowLayout kDojakDemandRows[] = {
    {271, DV::CaptionFixed, 21, DV::MeasurePage, 0, 3, L"MD", 2, false, false},
};
// Same caption as the consumed demand; the box titles 32342 and 32343 make the difference.
const DV::RowLayout kDojakGeneratedDemandRows[] = {
    {271, DV::CaptionFixed, 22, DV::MeasurePage, 0, 3, L"NMD", 2, false, false},
};
// Index 1 to 1, a single input, so the limit code is written out and needs no index pattern.
const DV::RowLayout kDojakAnalogInputRows[] = {
    {32750, DV::CaptionFixed, 52, DV::MeasurePage, 1, 1, L"AI1", 6, false, true},
};

struct DojakBox {
    DV::BoxLayout box;
    // Relative share of the column, handed over in a list parallel to the boxes.
    int weight;
};
// The null rows of the third entry are a marker: buildMeasurePage then calls buildEnergyBox in
// place of the table builder. The digital outputs must remain the fourth entry, as the reference
// below depends on it.
const DojakBox kDojakLeftBoxes[] = {
    {{24560, DV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)}, 2},
    {{24510, DV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)}, 2},
    {{181, DV::PageInstant, nullptr, 0}, 2}, // the energy pairs (buildEnergyBox)
    {{571, DV::PageInstant, ANALYSER_ROWS(kAnalyserDigitalOutputRows)}, 1},
};
// On the minimum page the demand boxes do not apply, which leaves the weights 3, 3 and 1.
const DojakBox kDojakRightBoxes[] = {
    {{32269, DV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)}, 3},
    {{32268, DV::PageAll, ANALYSER_ROWS(kDojakGeneratedPowerRows)}, 3},
    {{32342, DV::PageInstant | DV::PageMaximum, ANALYSER_ROWS(kDojakDemandRows)}, 1},
    {{32343, DV::PageInstant | DV::PageMaximum, ANALYSER_ROWS(kDojakGeneratedDemandRows)}, 1},
    {{32750, DV::PageAll, ANALYSER_ROWS(kDojakAnalogInputRows)}, 1},
};
const DV::BoxLayout& kDojakDigitalOutputBox = kDojakLeftBoxes[3].box;

// The energy pairs of the instantaneous page: caption and the consumed
// magnitude (the generated one follows it).
const struct {
    int captionId;
    // The consumed side. buildEnergyPairRow adds 0 and 1 to it, so 34 also covers 35.
    int magnitude;
} kDojakEnergyPairs[] = {{129, 34}, {130, 38}, {131, 44}, {132, 50}};

enum DojakBar {
    DojakPhaseVoltage,
    DojakLineVoltage,
    DojakVoltageDistortion,
    DojakCurrent,
    DojakNeutral,
    DojakCurrentDistortion,
    DojakFrequency,
    DojakAnalogInput,
    // Must stay last, because it gives the size of the table and of the array of bars.
    DojakBarCount
};
// Ordered like DojakBar, because the bars are built by number and picked by name. The phase boxes
// cover indexes 0 to 2, while the neutral has a box of its own with index 3.
const DV::BarBoxLayout kDojakBarBoxes[DojakBarCount] = {
    {342, 0, 0, 2, L"VPN", 6, false, nullptr, false}, {343, 1, 0, 2, L"VPP", 6, false, nullptr, false},
    {346, 3, 0, 2, L"DV", 2, false, nullptr, false},  {24510, 5, 0, 2, L"A", 2, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 2, false, L"N", false},     {347, 8, 0, 2, L"DA", 2, false, nullptr, false},
    {135, 4, 3, 3, L"HZ", 6, false, L"L1", true},     {32750, 52, 1, 1, L"AI1", 6, false, L"  ", true},
};
enum DojakPair {
    DojakActive,
    DojakCapacitive,
    DojakInductive,
    DojakApparent,
    DojakPf,
    DojakCos,
    DojakDemand,
    // Must stay last, as the number of pair boxes.
    DojakPairCount
};
// Ordered like DojakPair. The magnitude is the consumed one and the generated one follows it: 15
// stands for 15 and 16.
const struct {
    int captionId;
    int magnitude;
    const wchar_t* limitCode;
    int limitFlags;
    bool total;
} kDojakPairBoxes[DojakPairCount] = {
    {24535, 9, L"AP", 2, true}, {344, 11, L"CP", 2, true},   {345, 13, L"IP", 2, true},
    {241, 15, L"VA", 2, true},  {133, 17, L"PF", 32, false}, {32961, 19, L"COS", 32, false},
    {271, 21, L"MD", 2, false},
};

} // namespace

XCViewXmlCreatorDOJAK::XCViewXmlCreatorDOJAK(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorDOJAK::~XCViewXmlCreatorDOJAK() = default;

int XCViewXmlCreatorDOJAK::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorDOJAK::buildTextView(XmlNode* root) {
    // One kind of harmonic is enough for the sheet, as buildHarmonicsPage can fill it with voltage
    // or current alone.
    const bool harmonics = variableExists(XCWString(L"ARM1A1")) || variableExists(XCWString(L"ARM1V1"));
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasurePage(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasurePage(2), L"SYSTEM-var_minim.png", 137},
        {harmonics ? buildHarmonicsPage() : nullptr, L"SYSTEM-var_armonic.png", 562},
    };
    // The count covers all four entries, also when the last layout is null.
    XCDriverControl* tab = buildSheets(sheets, 4);
    XCDriverLayoutVertical column(metrics);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column.addGap(kSizeSymbol0);
    column.addControl(tab, 100, true);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newResetRow(), kSizeSymbol0);
    column.addGap(kSizeSymbol0);
    // Refers to the local column without owning it. Being declared later, it is destroyed first,
    // and the XML is written before either goes.
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    view.addLayout(&column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

// Gathers the boxes of page 0 (instantaneous), 1 (maximum) or 2 (minimum) with their weights. Both
// lists grow together, so a box that was not built takes its weight with it.
XCDriverLayout* XCViewXmlCreatorDOJAK::buildMeasurePage(int page) {
    std::vector<XCDriverControl*> left, right;
    std::vector<int> leftWeights, rightWeights;
    for (const DojakBox& entry : kDojakLeftBoxes) {
        // An entry without rows is the energy box, which is made only for page 0; on the other two
        // pages it counts as not built.
        XCDriverControl* built =
            entry.box.rows ? buildBoxFromTable(entry.box, page) : (page == 0 ? buildEnergyBox() : nullptr);
        if (built) {
            left.push_back(built);
            leftWeights.push_back(entry.weight);
        }
    }
    for (const DojakBox& entry : kDojakRightBoxes)
        if (XCDriverControl* built = buildBoxFromTable(entry.box, page)) {
            right.push_back(built);
            rightWeights.push_back(entry.weight);
        }
    // Two boxes on the instantaneous page leave a third place empty instead of stretching over the
    // column. The weights need a matching entry: 3 and 3 become 3, 3 and 1.
    if (page == 0 && right.size() == 2) {
        right.push_back(nullptr);
        rightWeights.push_back(1);
    }
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, leftWeights, right, rightWeights, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16), kSizeSymbol0);
}

// Collects the header and one row per energy pair into a box. Pairs without a value on either side
// are left out.
XCDriverControl* XCViewXmlCreatorDOJAK::buildEnergyBox() {
    // The "+" and "-" header is always the first entry, so the box always
    // exists on the instantaneous page.
    std::vector<XCDriverLayout*> rows;
    // Has the same sequence of gaps and widths as buildEnergyPairRow (34, 33, 33), which puts each
    // sign above its values. A change to one must be made in the other.
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(34);
    header->addGap(kSizeSymbol0);
    for (const wchar_t* sign : {L"+", L"-"}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(sign);
        setHeaderFont(*label);
        header->addControl(label, 33, true);
        header->addGap(kSizeSymbol0);
    }
    rows.push_back(header);
    SVariableData group;
    for (const auto& pair : kDojakEnergyPairs) {
        // The group is reused for every pair, so the old caption has to go first; otherwise the
        // second row would show 129 and 130 together.
        group.clearTexts();
        group.magnitude = pair.magnitude;
        group.kind = -1;
        group.firstIndex = group.lastIndex = -1;
        group.addCaptionId(pair.captionId);
        // Since this is not 32, buildEnergyPairRow asks for its values with 0.
        group.limits.flags = -1;
        if (XCDriverLayout* row = buildEnergyPairRow(group))
            rows.push_back(row);
    }
    return buildLayoutsBox(textId(181).data(), rows, false, -1, true);
}

// Builds a caption with the consumed value on the left and the generated one on the right.
// Magnitude 38 reads 38 and 39. It returns null only if both are missing, and does so before it
// creates a label or layout.
XCDriverLayout* XCViewXmlCreatorDOJAK::buildEnergyPairRow(const SVariableData& group) {
    XCDriverControl* values[2] = {nullptr, nullptr};
    XCWString unit;
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        XCWString valueUnit;
        values[side] =
            newValueWidget(variableId(mnemonic(group.magnitude + side, group.kind, group.firstIndex)),
                           group.limits.flags == 32 ? 32 : 0, &valueUnit);
        // The first value found supplies the unit, so the caption still has one when only the
        // generated side exists.
        if (values[side] && !any) {
            unit = valueUnit;
            any = true;
        }
    }
    if (!any)
        return nullptr;
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    // Copies are taken because the caller clears the texts of group before the next pair.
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
    // A missing value is replaced by a stretch of equal width, so a lone generated value stays
    // under "-" and does not slide below "+".
    for (XCDriverControl* value : values) {
        row->addGap(kSizeSymbol0);
        if (value)
            row->addControl(value, 33, true);
        else
            row->addGap(33);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

// Puts the voltage harmonics (57) to the left of the current harmonics (56). With one kind alone
// the column takes the full width, and with neither the result is null.
XCDriverLayout* XCViewXmlCreatorDOJAK::buildHarmonicsPage() {
    std::vector<XCDriverLayout*> voltageRows = buildHarmonicRows(57, 1, kDojakHarmonicOrders);
    std::vector<XCDriverLayout*> currentRows = buildHarmonicRows(56, 1, kDojakHarmonicOrders);
    XCDriverLayout* voltage = buildHarmonicColumn(voltageRows, 808, true);
    XCDriverLayout* current = buildHarmonicColumn(currentRows, 809, true);
    if (!voltage && !current)
        return nullptr;
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    // Two columns get 50 each; a single one gets 100, so the page is filled either way.
    if (voltage && current) {
        page->addOwnedLayout(voltage, 50);
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(current, 50);
    } else {
        page->addOwnedLayout(voltage ? voltage : current, 100);
    }
    page->addGap(kSizeSymbol0);
    return page;
}

// Makes a box with the consumed value above the generated one. Unlike buildEnergyPairRow it never
// returns null: without values the box keeps its title and empty places.
XCDriverControl* XCViewXmlCreatorDOJAK::buildEnergyValueBox(int magnitude) {
    // Indexed by side, not filled in order of arrival, so that a missing consumed value leaves
    // place 0 empty.
    std::vector<XCDriverLayout*> rows(2, nullptr);
    XCWString unit;
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        XCWString valueUnit;
        XCDriverControl* value =
            newValueWidget(variableId(mnemonic(magnitude + side, -1, -1)), 0, &valueUnit);
        if (!value)
            continue;
        // The title has room for one unit and takes that of the first value found.
        if (!any) {
            unit = valueUnit;
            any = true;
        }
        XCDriverControlLabel* label = new XCDriverControlLabel();
        // 32271 marks the consumed energy and 32270 the generated one.
        label->addText(textId(side == 0 ? 32271 : 32270).data());
        setCaptionFont(*label);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(value, 50, true);
        row->addGap(kSizeSymbol0);
        rows[static_cast<size_t>(side)] = row;
    }
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    // The stretches above, between and below the two rows, 100 in total, which spreads the rows
    // almost evenly over the box.
    const int gaps[] = {34, 33, 33};
    for (int side = 0; side < 2; ++side) {
        layout->addGap(gaps[side]);
        // The substitute gap has the size given to a row, so the other row stays at its height
        // when one is missing.
        if (rows[static_cast<size_t>(side)])
            layout->addOwnedLayout(rows[static_cast<size_t>(side)], kSizeSymbol1);
        else
            layout->addGap(kSizeSymbol1);
    }
    layout->addGap(gaps[2]);
    // Magnitude 50 has no test of its own: it falls through to 32235, as would a magnitude not
    // named here.
    const int caption = magnitude == 34 ? 24502 : magnitude == 38 ? 520 : magnitude == 44 ? 521 : 32235;
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(caption).data());
    // The unit text (" (unit)"), empty when neither energy exists.
    box->addText(unit.isEmpty() ? L"" : (L" (" + std::wstring(unit.data()) + L")").c_str());
    box->layout = layout;
    return box;
}

// Makes all the bars, pairs, harmonics and energies before the rows are listed, so the list below
// alone decides the order from top to bottom.
void XCViewXmlCreatorDOJAK::buildAnalogView(XmlNode* root) {
    XCDriverControl* bars[DojakBarCount];
    for (int i = 0; i < DojakBarCount; ++i)
        bars[i] = buildBarBoxFromTable(kDojakBarBoxes[i]);
    XCDriverControl* pairs[DojakPairCount];
    for (int i = 0; i < DojakPairCount; ++i) {
        // Starts empty for each pair, which is why clearTexts is not needed here as it is in
        // buildEnergyBox.
        SVariableData group;
        group.magnitude = kDojakPairBoxes[i].magnitude;
        group.kind = -1;
        // Indexes 0 to 3 cover L1, L2, L3 and the three-phase value.
        group.firstIndex = 0;
        group.lastIndex = 3;
        group.addCaptionId(kDojakPairBoxes[i].captionId);
        group.limits.code = kDojakPairBoxes[i].limitCode;
        group.limits.flags = kDojakPairBoxes[i].limitFlags;
        group.limits.threePhaseTotal = kDojakPairBoxes[i].total;
        pairs[i] = buildPairBarBox(group);
    }
    int voltageRows = 0, currentRows = 0;
    // Voltage and current harmonics are separate boxes with their own caption and limit code, so
    // each can be absent without the other.
    XCDriverControl* voltageHarmonics =
        buildHarmonicBarBox(57, kDojakHarmonicOrders, 808, L"VI1", voltageRows);
    XCDriverControl* currentHarmonics =
        buildHarmonicBarBox(56, kDojakHarmonicOrders, 809, L"AI1", currentRows);
    XCDriverControl* energies[4];
    // In the order of kDojakEnergyPairs; the rows below pick the results by position.
    const int energyMagnitudes[] = {34, 38, 44, 50};
    for (int i = 0; i < 4; ++i)
        energies[i] = buildEnergyValueBox(energyMagnitudes[i]);
    // Page 0 is the one page this box is marked for.
    XCDriverControl* digitalOutputs = buildBoxFromTable(kDojakDigitalOutputBox, 0);

    std::vector<AnalogRow> rows;
    rows.push_back(
        {buildRowOfPresent({bars[DojakPhaseVoltage], bars[DojakLineVoltage], bars[DojakVoltageDistortion]},
                           false),
         3, 0, 5});
    rows.push_back(
        {buildRowOfPresent({bars[DojakCurrent], bars[DojakNeutral], bars[DojakCurrentDistortion]}, false), 3,
         0, 5});
    rows.push_back({buildRowOfPresent({bars[DojakFrequency], bars[DojakAnalogInput]}, false), 2, 0, 5});
    rows.push_back({buildRowOfPresent({pairs[DojakActive], pairs[DojakCapacitive]}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({pairs[DojakInductive], pairs[DojakApparent]}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({pairs[DojakPf], pairs[DojakCos]}, true), 4, 0, 6});
    // Demand has no partner for its row, so stretches of 25 on both sides centre it at half the
    // width.
    rows.push_back({buildPaddedBox(pairs[DojakDemand], 25, 50, 25), 4, 0, 6});
    // The harmonic boxes each take a full row, voltage above current.
    rows.push_back({buildPaddedBox(voltageHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(currentHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    // The four energy boxes always exist. Three fill this row, and the fourth, magnitude 50,
    // shares the next one with the digital outputs.
    rows.push_back({buildRowOfPresent({energies[0], energies[1], energies[2]}, false), 0, 3, 4});
    rows.push_back({buildRowOfPresent({energies[3], digitalOutputs}, false), 0, 3, 4});
    writeAnalogRows(root, rows);
}
