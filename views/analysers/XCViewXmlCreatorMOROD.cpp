/*
 * Builds the TEXT and ANALOG forms of an analyser whose energies and demand are split over three
 * tariffs. Constant tables and short lists of magnitudes say which variables appear; the builders
 * turn them into value or bar controls, gather these into boxes and arrange the boxes in the
 * layouts that are written under the root node. Where no control can be made for a variable the
 * result is null, and the builders then either keep its place empty or leave out the row or box.
 * The second class reuses these builders and differs only in a constructor flag, which
 * buildAnalogView reads.
 */
#include "views/analysers/XCViewXmlCreatorMOROD.h"

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableMnemonics.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView MV;

// The power box has no cos phi row.
const MV::RowLayout kMorodPowerRows[] = {
    {129, MV::CaptionFixed, 9, MV::MeasurePage, 0, 3, L"AP", 2, true, false},
    {130, MV::CaptionFixed, 11, MV::MeasurePage, 0, 3, L"CP", 2, true, false},
    {131, MV::CaptionFixed, 13, MV::MeasurePage, 0, 3, L"IP", 2, true, false},
    {132, MV::CaptionFixed, 15, MV::MeasurePage, 0, 3, L"VA", 2, true, false},
    {133, MV::CaptionFixed, 17, MV::MeasurePage, 0, 3, L"PF", 32, false, false},
};
// buildMeasurePage adds the boxes to the left column in this order and skips one for which
// buildBoxFromTable returns null.
const MV::BoxLayout kMorodLeftBoxes[] = {
    {24560, MV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)},
    {24510, MV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)},
    {24534, MV::PageAll, ANALYSER_ROWS(kMorodPowerRows)},
};

// A row over the tariffs T1..T3: caption, second caption (" -" for the
// generated energies), magnitude, measure, limit code and flags.
struct MorodTariffRow {
    int captionId;
    const wchar_t* second;
    int magnitude;
    // Goes into the variable mnemonic: 0 and 1 give two different demand variables of magnitude
    // 21, while the energies pass -1.
    int measure;
    // Null in the rows without a limit code; buildTariffBox turns it into an empty string before
    // it reaches the group.
    const wchar_t* limitCode;
    int limitFlags;
};
const MorodTariffRow kMorodDemandRows[] = {
    {623, nullptr, 21, 0, L"MD", 2},
    {271, nullptr, 21, 1, L"MD", 2},
};
// The last three rows reuse the captions of the first three and differ by the added " -" and the
// next magnitude: 34 pairs with 35, 38 with 39 and 44 with 45. buildTariffBox repeats the row
// count as a literal, so adding or removing a row means changing the number there as well.
const MorodTariffRow kMorodEnergyRows[] = {
    {129, nullptr, 34, -1, nullptr, -1}, {130, nullptr, 38, -1, nullptr, -1},
    {131, nullptr, 44, -1, nullptr, -1}, {129, L" -", 35, -1, nullptr, -1},
    {130, L" -", 39, -1, nullptr, -1},   {131, L" -", 45, -1, nullptr, -1},
};

// Indexes both kMorodBarBoxes and the bars array in buildAnalogView, so a value added or moved
// here needs the same change in the table.
enum MorodBar {
    MorodPhaseVoltage,
    MorodLineVoltage,
    MorodVoltageDistortion,
    MorodCurrent,
    MorodNeutral,
    MorodCurrentDistortion,
    MorodFrequency,
    MorodActive,
    MorodCapacitive,
    MorodInductive,
    MorodApparent,
    MorodPowerFactor,
    MorodBarCount
};
// Entries match MorodBar by position alone. MorodFrequency has the value 6 and so takes the
// seventh entry, the one with magnitude 4. The compiler accepts a list that is too short and fills
// the rest with zeros, so a forgotten entry gives no error.
const MV::BarBoxLayout kMorodBarBoxes[MorodBarCount] = {
    {342, 0, 0, 3, L"VPN", 6, false, nullptr, false}, {343, 1, 0, 3, L"VPP", 6, false, nullptr, false},
    {346, 3, 0, 3, L"DV", 2, false, nullptr, false},  {24510, 5, 0, 3, L"A", 2, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 2, false, L"N", false},     {347, 8, 0, 2, L"DA", 2, false, nullptr, false},
    {135, 4, 3, 3, L"HZ", 6, false, L"L1", false},    {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},
    {344, 11, 0, 3, L"CP", 2, true, nullptr, false},  {345, 13, 0, 3, L"IP", 2, true, nullptr, false},
    {241, 15, 0, 3, L"VA", 2, true, nullptr, false},  {133, 17, 0, 3, L"PF", 32, false, nullptr, false},
};

// Gives the device name, a dot and the mnemonic. tariffIndex counts from 0 while the captions
// count from 1, so index 0 belongs to T1 and index 2 to T3.
XCWString morodTariffId(const XCDriver& device, int magnitude, int measure, int tariffIndex) {
    XCWString code;
    buildVariableMnemonic(code, static_cast<uint32_t>(magnitude), measure, tariffIndex, true, XCWString());
    XCWString id = device.getName();
    id += L".";
    id += code;
    return id;
}

// Appends to the texts the widget already has, so it has to run after the caption is complete. A
// unit "x" gives " (x)"; an empty unit adds nothing, which avoids a pair of empty brackets.
void morodUnitCaption(XCDriverControl& widget, const XCWString& unit) {
    if (unit.isEmpty())
        return;
    widget.addText(L" (");
    widget.addText(unit.data());
    widget.addText(L")");
}

} // namespace

XCViewXmlCreatorMOROD::XCViewXmlCreatorMOROD(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorMOROD(deviceIn, metricsIn, false) {}

XCViewXmlCreatorMOROD::XCViewXmlCreatorMOROD(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn,
                                             bool even)
    : XCXmlCreatorView(deviceIn, metricsIn), evenBarRows(even) {}

XCViewXmlCreatorMOROD::~XCViewXmlCreatorMOROD() = default;

// Passing true is the whole difference from the base class: the third ANALOG row then gets the
// same figures as the other bar rows.
XCViewXmlCreatorDILIS::XCViewXmlCreatorDILIS(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorMOROD(deviceIn, metricsIn, true) {}

XCViewXmlCreatorDILIS::~XCViewXmlCreatorDILIS() = default;

int XCViewXmlCreatorMOROD::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorMOROD::buildTextView(XmlNode* root) {
    // Only page 0 is built. The count handed to buildSheets must match the number of entries in
    // this array.
    const SheetLayout sheets[] = {{buildMeasurePage(0), L"SYSTEM-var_instant.png", 138}};
    XCDriverControl* tab = buildSheets(sheets, 1);
    XCDriverLayoutVertical column(metrics);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column.addGap(kSizeSymbol0);
    column.addControl(tab, 100, true);
    column.addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    // column lives on the stack, so it is added with addLayout and not with addOwnedLayout, which
    // is used above for the status row from the heap. Both layouts must still exist when writeXml
    // runs at the end of this method.
    view.addLayout(&column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

// The shares add up to 100: a gap of 37 over the captions and three labels of 21. Each label is
// text 622 with the tariff number as its parameter. The layout is on the heap because the returned
// box goes on pointing to it.
XCDriverControl* XCViewXmlCreatorMOROD::buildTariffHeaderBox() {
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(37);
    for (int t = 1; t <= 3; ++t) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(622).data())->addIntegerParam(t);
        setHeaderFont(*label);
        header->addControl(label, 21, true);
        header->addGap(kSizeSymbol1);
    }
    header->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = true;
    box->layout = header;
    return box;
}

// Fills two lists of boxes and lets buildTwoColumnPage place them under the phase header and the
// tariff header. The energies are added for page 0 only and the demand for pages 0 and 1.
XCDriverLayout* XCViewXmlCreatorMOROD::buildMeasurePage(int page) {
    std::vector<XCDriverControl*> left, right;
    for (const BoxLayout& box : kMorodLeftBoxes)
        if (XCDriverControl* built = buildBoxFromTable(box, page))
            left.push_back(built);
    if (page == 0)
        if (XCDriverControl* energy = buildTariffBox(181, page))
            right.push_back(energy);
    if (page <= 1)
        if (XCDriverControl* demand = buildTariffBox(271, page))
            right.push_back(demand);
    // With both tariff boxes present, a null third entry brings the right list to three places, as
    // many as kMorodLeftBoxes has entries. If one of the boxes is missing, no place is added.
    if (page == 0 && right.size() == 2)
        right.push_back(nullptr);
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, right, buildPhaseHeaderBox(labels, 4, 36, 16), buildTariffHeaderBox());
}

// captionId also selects the table: 271 takes the demand rows, and another value, such as the 181
// passed for the energies, takes the energy rows.
XCDriverControl* XCViewXmlCreatorMOROD::buildTariffBox(int captionId, int page) {
    const bool demand = captionId == 271;
    const MorodTariffRow* table = demand ? kMorodDemandRows : kMorodEnergyRows;
    const int count = demand ? 2 : 6;
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (int r = 0; r < count; ++r) {
        const MorodTariffRow& row = table[r];
        // The same group serves all rows, so the captions of the row before must go first or they
        // would pile up.
        group.clearTexts();
        group.magnitude = row.magnitude;
        group.kind = row.measure;
        // Tariff indexes 0 to 2, both ends included, which gives three places per row.
        group.firstIndex = 0;
        group.lastIndex = 2;
        group.addCaptionId(row.captionId);
        if (row.second)
            group.addCaptionText(row.second);
        group.limits.code = row.limitCode ? row.limitCode : L"";
        group.limits.flags = row.limitFlags;
        group.limits.threePhaseTotal = false;
        if (XCDriverLayout* built = buildTariffRow(group))
            rows.push_back(built);
    }
    return buildLayoutsBox(textId(captionId).data(), rows, false, -1, true);
}

// Collects one value per tariff and keeps null for a missing one, so that the remaining values
// stay under their own tariff header. Returns null when no tariff has a value, and buildTariffBox
// then leaves the row out.
XCDriverLayout* XCViewXmlCreatorMOROD::buildTariffRow(SVariableData& group) {
    std::vector<XCDriverControl*> places;
    XCWString unit;
    bool any = false;
    for (int i = group.firstIndex; i <= group.lastIndex; ++i) {
        XCWString placeUnit;
        XCDriverControl* value = newValueWidget(morodTariffId(*device, group.magnitude, group.kind, i),
                                                group.limits.flags == 32 ? 32 : 0, &placeUnit);
        // The unit comes from the first value that exists, even if that unit is empty; later
        // values do not replace it.
        if (value && !any) {
            unit = placeUnit;
            any = true;
        }
        places.push_back(value);
    }
    // Leaving here, before the caption and the row are allocated, means there is nothing to
    // release.
    if (!any)
        return nullptr;
    applyVariableLimits(places, group.limits, XCWString());
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    // The label needs copies of its own: the group is cleared for the next row and ends with
    // buildTariffBox, while the label lives on in the row.
    for (const XCDriverControl::XCText* text : group.captions)
        caption->addTextCopy(*text);
    morodUnitCaption(*caption, unit);
    setCaptionFont(*caption);
    // The caption counts as two columns and also takes what the division leaves over. With three
    // places s is 5 and c is 20, so the caption gets 2 * 20 + 100 - 100 = 40 and each value 20.
    const int s = 2 + static_cast<int>(places.size());
    const int c = 100 / s;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(caption, 2 * c + 100 - s * c, true);
    for (XCDriverControl* place : places) {
        row->addGap(kSizeSymbol1);
        if (place)
            row->addControl(place, c, true);
        else
            row->addGap(c);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

// One box for a single energy magnitude, with a row for each tariff that has a value. Unlike
// buildTariffRow it drops missing tariffs instead of keeping their places, because each row
// carries its own tariff label. Returns null if no row remains.
XCDriverControl* XCViewXmlCreatorMOROD::buildTariffEnergyBox(int magnitude) {
    std::vector<XCDriverLayout*> rows;
    XCWString unit;
    for (int i = 0; i < 3; ++i) {
        XCWString rowUnit;
        XCDriverControl* value = newValueWidget(morodTariffId(*device, magnitude, -1, i), 0, &rowUnit);
        if (!value)
            continue;
        // rows is still empty only at the first value found, so that one supplies the unit for the
        // box caption.
        if (rows.empty())
            unit = rowUnit;
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(622).data())->addIntegerParam(i + 1);
        setCaptionFont(*label);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(value, 50, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    // Equal gaps of 50 here and after the last row keep the rows in the vertical middle, however
    // many there are.
    layout->addGap(50);
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            layout->addGap(kSizeSymbol0);
        layout->addOwnedLayout(rows[r], kSizeSymbol1);
    }
    layout->addGap(50);
    // Both magnitudes of a pair share a caption text, and the " -" added below tells them apart:
    // 38 gives text 520 alone, 39 gives text 520 followed by " -".
    const int base = magnitude == 34 || magnitude == 35   ? 24502
                     : magnitude == 38 || magnitude == 39 ? 520
                                                          : 521;
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(base).data());
    if (magnitude == 35 || magnitude == 39 || magnitude == 45)
        box->addText(L" -");
    morodUnitCaption(*box, unit);
    box->layout = layout;
    return box;
}

// Makes a bar per tariff from measure 0 of magnitude 21 and marks on it the value of measure 1 for
// the same tariff. Tariffs without a bar are skipped, and without bars the result is null.
XCDriverControl* XCViewXmlCreatorMOROD::buildTariffDemandBarBox() {
    std::vector<XCDriverControl*> bars;
    XCWString unit;
    for (int i = 0; i < 3; ++i) {
        const XCWString instant = morodTariffId(*device, 21, 0, i);
        XCWString barUnit;
        XCDriverControl* bar = newBarWidget(instant, 0, &barUnit);
        if (!bar)
            continue;
        if (bars.empty())
            unit = barUnit;
        bar->addText((L"T" + std::to_wstring(i + 1)).c_str());
        addBarMark(bar, morodTariffId(*device, 21, 1, i), instant, XCDriverControlFont::Right);
        bars.push_back(bar);
    }
    // This test also protects the division by the number of bars below.
    if (bars.empty())
        return nullptr;
    SVariableLimitData limits;
    limits.code = L"MD";
    limits.flags = 2;
    applyVariableLimits(bars, limits, XCWString());
    // Shares out 100 in whole numbers. Three bars get p = 33, which leaves u = 1 and v = 0, so the
    // only extra gap is 1 at the bottom. One or two bars divide evenly and need none.
    const int r = static_cast<int>(bars.size());
    const int p = 100 / r;
    const int u = 100 - r * p;
    const int v = u / 2;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    if (v != 0)
        layout->addGap(v);
    for (XCDriverControl* bar : bars) {
        layout->addGap(kSizeSymbol1);
        layout->addControl(bar, p, true);
    }
    layout->addGap(kSizeSymbol1);
    if (u != v)
        layout->addGap(u - v);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(271).data());
    morodUnitCaption(*box, unit);
    box->layout = layout;
    return box;
}

// Builds the boxes first, then groups them into rows in the order they are written. The demand box
// sits beside the frequency, and the tariff energies follow in up to two more rows.
void XCViewXmlCreatorMOROD::buildAnalogView(XmlNode* root) {
    XCDriverControl* bars[MorodBarCount];
    for (int i = 0; i < MorodBarCount; ++i)
        bars[i] = buildBarBoxFromTable(kMorodBarBoxes[i]);
    XCDriverControl* demand = buildTariffDemandBarBox();
    auto row = [this](std::vector<XCDriverControl*> boxes) { return buildRowOfUpToThree(boxes, false); };
    auto existing = [](std::initializer_list<XCDriverControl*> boxes) {
        std::vector<XCDriverControl*> out;
        for (XCDriverControl* box : boxes)
            if (box)
                out.push_back(box);
        return out;
    };
    // Rows 1 to 5 keep the places of the boxes they always name; the others
    // hold the boxes that exist.
    std::vector<AnalogRow> rows;
    // The two voltage boxes go in even when null, so that a missing one keeps its place; the
    // distortion box is added only if it exists.
    std::vector<XCDriverControl*> first{bars[MorodPhaseVoltage], bars[MorodLineVoltage]};
    if (bars[MorodVoltageDistortion])
        first.push_back(bars[MorodVoltageDistortion]);
    rows.push_back({row(first), 4, 0, 6});
    std::vector<XCDriverControl*> second{bars[MorodCurrent]};
    for (XCDriverControl* box : existing({bars[MorodNeutral], bars[MorodCurrentDistortion]}))
        second.push_back(box);
    rows.push_back({row(second), 4, 0, 6});
    // The frequency keeps its place even when null, while the demand box joins only if there is
    // one.
    std::vector<XCDriverControl*> third{bars[MorodFrequency]};
    if (demand)
        third.push_back(demand);
    if (evenBarRows)
        rows.push_back({row(third), 4, 0, 6});
    else
        rows.push_back({row(third), 3, 0, 5});
    rows.push_back({row({bars[MorodActive], bars[MorodCapacitive], bars[MorodInductive]}), 4, 0, 6});
    rows.push_back({row({bars[MorodApparent], bars[MorodPowerFactor]}), 4, 0, 6});
    std::vector<XCDriverControl*> consumed, generated;
    // Consumed energies; the loop below uses the next magnitude of each. An energy without values
    // gives no box, and a list that stays empty gives no row.
    for (int m : {34, 38, 44})
        if (XCDriverControl* box = buildTariffEnergyBox(m))
            consumed.push_back(box);
    for (int m : {35, 39, 45})
        if (XCDriverControl* box = buildTariffEnergyBox(m))
            generated.push_back(box);
    if (!consumed.empty())
        rows.push_back({row(consumed), 0, 6, 7});
    if (!generated.empty())
        rows.push_back({row(generated), 0, 6, 7});
    writeAnalogRows(root, rows, false);
}
