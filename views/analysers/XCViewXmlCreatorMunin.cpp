/*
 * Writes the view of a three-phase analyser straight into the HTTP response instead of filling an
 * XML document. buildStreamView sends the header, chooses the status-only, ANALOG or TEXT layout,
 * writes that tree as text and closes the document. The forms are built bottom up: a table entry
 * sets up a variable group, the group becomes a row or a bar, rows become boxes, and boxes become
 * the final layout. Rows or boxes without values come back as null, and the two form builders
 * decide whether to leave a gap or close up the space.
 */
#include "views/analysers/XCViewXmlCreatorMunin.h"

#include <memory>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "http/wire/XCHttpResponse.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSink.h"

namespace {

// One row or bar box of the view: caption, magnitude, kind, limit code,
// limit flags (2 maximum, 6 maximum and minimum, 0x20 absolute) and whether
// the minimum column's nominal is three times the configured one.
struct MuninRowLayout {
    int captionId;
    int magnitude;
    int kind;
    const wchar_t* limitCode;
    int limitFlags;
    bool threeTimesNominal;
};

// The kind in this entry and the next is not what selects the columns: buildInstantMaxMinRow asks
// for kinds 0, 1 and 2 itself.
const MuninRowLayout kMuninVoltageRow = {157, 0, 0, L"VPN", 6, false};
const MuninRowLayout kMuninCurrentRow = {24510, 5, 0, L"A", 2, false};
// The maximum-demand row carries the "MD" limits, which its row builder
// does not apply: the row shows no limit zones.
const MuninRowLayout kMuninMaxDemandRow = {271, 21, 0, L"MD", 2, false};

// The consumed powers; the generated ones take the next magnitude and "N"
// before the limit code.
const MuninRowLayout kMuninPowerRows[5] = {
    {24535, 9, 0, L"AP", 2, true}, {344, 11, 0, L"CP", 2, true},     {345, 13, 0, L"IP", 2, true},
    {241, 15, 0, L"VA", 2, true},  {133, 17, 0, L"PF", 0x20, false},
};
// A null limit code leaves the group's code empty, also for the generated rows, which then differ
// from these only in their magnitude: 35, 39 and 45.
const MuninRowLayout kMuninEnergyRows[3] = {
    {566, 34, -1, nullptr, 0, false},
    {567, 38, -1, nullptr, 0, false},
    {568, 44, -1, nullptr, 0, false},
};

// The boxes of the ANALOG form, in the order they are built: two bar boxes,
// the maximum-demand bars, then the bar pairs.
enum MuninAnalogBox {
    MuninBarVoltage,
    MuninBarCurrent,
    MuninBarsDemand,
    MuninPairActive,
    MuninPairCapacitive,
    MuninPairInductive,
    MuninPairApparent,
    MuninPairFactor,
    MuninAnalogBoxCount
};
// Indexed by MuninAnalogBox, so both lists must keep the same order. The kind is -1 here, and
// buildBarBox and buildMaxDemandBarsBox do not read it, since they name the kinds they need.
const MuninRowLayout kMuninAnalogBoxes[MuninAnalogBoxCount] = {
    {157, 0, -1, L"VPN", 6, false},  {24510, 5, -1, L"A", 2, false},    {271, 21, -1, L"MD", 2, false},
    {24535, 9, -1, L"AP", 2, false}, {344, 11, -1, L"CP", 2, false},    {345, 13, -1, L"IP", 2, false},
    {241, 15, -1, L"VA", 2, false},  {133, 17, -1, L"PF", 0x20, false},
};
// The group of a row: phase III, its caption and limits; generated rows take
// the next magnitude and the limit code with "N" in front.
void setUpMuninGroup(XCXmlCreatorView::SVariableData& group, const MuninRowLayout& row, bool generated) {
    // Callers reuse one group for several rows, so the earlier captions have to be removed before
    // the new one is added.
    group.clearTexts();
    group.magnitude = row.magnitude + (generated ? 1 : 0);
    group.kind = row.kind;
    group.firstIndex = 3;
    group.lastIndex = 3;
    group.addCaptionId(row.captionId);
    group.limits.flags = row.limitFlags;
    group.limits.threePhaseTotal = row.threeTimesNominal;
    // The code is put together with += below, so it must start empty or the code of the previous
    // row would remain in front.
    group.limits.code = XCWString();
    if (row.limitCode) {
        if (generated)
            group.limits.code = L"N";
        group.limits.code += row.limitCode;
    }
}

// With the device "D" and the code "X", the prefix L"P" gives "D.PX" and an empty prefix gives
// "D.X".
XCWString muninJoin(const XCWString& device, const wchar_t* prefix, const XCWString& code) {
    XCWString id = device;
    id += L".";
    id += prefix;
    id += code;
    return id;
}

} // namespace

XCViewXmlCreatorMunin::XCViewXmlCreatorMunin(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorMunin::~XCViewXmlCreatorMunin() = default;

// Leaves the document untouched and returns 0; the view is produced by createXmlStream.
int XCViewXmlCreatorMunin::createXml(XmlDocument&, const XCWString&) {
    return 0;
}

int XCViewXmlCreatorMunin::createXmlStream(XCHttpResponse& response, const XCHttpRequestHeader&,
                                           const XCWString& type) {
    return buildStreamView(response, type);
}

// The order of the calls is the order of the bytes sent: header, XML declaration, opening element,
// frame, layout, closing element. The 200 status has already been written when the layout is
// built, so a later problem can show only in the value that finish returns.
int XCViewXmlCreatorMunin::buildStreamView(XCHttpResponse& response, const XCWString& type) {
    // The text leaves in chunks as it is written; only the end reports
    // whether everything went out.
    response.writeHeader(200, XCHttpResponse::FlagNoCache | XCHttpResponse::FlagChunked);
    response.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    XCViewTextSink sink(&response);
    sink.open(L"varsViewer");
    // The result also tells which form was asked for, so this call both writes the frame and
    // decides between ANALOG and TEXT.
    const bool analog = describeDocumentFrame(sink, type);
    // Status 4 is tested first and wins over the requested form; neither form is then built. The
    // unique_ptr owns the whole tree until reset.
    std::unique_ptr<XCDriverLayout> layout(device->getStatus() == 4 ? buildStatusOnlyLayout()
                                           : analog                 ? buildAnalogView()
                                                                    : buildTextView());
    layout->writeText(&response);
    layout.reset();
    sink.close();
    return response.finish();
}

// ---------------------------------------------------------------- rows

XCDriverLayout* XCViewXmlCreatorMunin::buildStatusRow() {
    return newStatusRow();
}

// Shared by the rows with three values and those with two. Three values use 40 + 3 * 20 = 100; two
// values with leadingGap use 40 + 20 + 2 * 20 = 100, so they line up with the last two of the
// three columns. Returns null when none of the ids gives a value.
XCDriverLayout* XCViewXmlCreatorMunin::buildColumnsRow(SVariableData& group, const XCWString* ids, int count,
                                                       bool leadingGap, bool withLimits) {
    const int displayType = group.limits.flags == 0x20 ? 32 : 0;
    std::vector<XCDriverControl*> columns;
    XCWString unit;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        XCWString columnUnit;
        XCDriverControl* value = newValueWidget(ids[i], displayType, &columnUnit);
        // Takes the first unit that is not empty, so a value without a unit does not stop a later
        // one from supplying it.
        if (value && unit.isEmpty())
            unit = columnUnit;
        any = any || value != nullptr;
        // Null is stored as well, because the position in this list decides the column the value
        // appears in.
        columns.push_back(value);
    }
    // Nothing has been allocated for the row yet, so it can simply be left out.
    if (!any)
        return nullptr;
    // columns may still hold null entries at this point. Only buildInstantMaxMinRow asks for
    // limits; the two-column rows pass false.
    if (withLimits)
        applyVariableLimits(columns, group.limits, XCWString());
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newCaptionLabel(group, unit), 40, true);
    row->addGap(kSizeSymbol0);
    if (leadingGap) {
        row->addGap(20);
        row->addGap(kSizeSymbol0);
    }
    for (XCDriverControl* column : columns) {
        if (column)
            row->addControl(column, 20, true);
        else
            row->addGap(20);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

// The three ids differ only in the kind, 0, 1 and 2, and their order must match the text ids in
// buildInstantMaxMinHeader.
XCDriverLayout* XCViewXmlCreatorMunin::buildInstantMaxMinRow(SVariableData& group) {
    const XCWString ids[3] = {variableId(mnemonic(group.magnitude, 0, group.firstIndex)),
                              variableId(mnemonic(group.magnitude, 1, group.firstIndex)),
                              variableId(mnemonic(group.magnitude, 2, group.firstIndex))};
    return buildColumnsRow(group, ids, 3, false, true);
}

// The first column uses the kind of the group, 0 for the demand row, and the second is fixed to
// kind 1. The order has to match buildInstantMaxHeader.
XCDriverLayout* XCViewXmlCreatorMunin::buildMaxRow(SVariableData& group) {
    const XCWString ids[2] = {variableId(mnemonic(group.magnitude, group.kind, group.firstIndex)),
                              variableId(mnemonic(group.magnitude, 1, group.firstIndex))};
    return buildColumnsRow(group, ids, 2, true, false);
}

// Both columns use the same mnemonic; the partial one only has a "P" in front of it. The partial
// value comes first, as in buildPartialTotalHeader.
XCDriverLayout* XCViewXmlCreatorMunin::buildPartialTotalRow(SVariableData& group) {
    const XCWString code = mnemonic(group.magnitude, group.kind, group.firstIndex);
    const XCWString ids[2] = {muninJoin(device->getName(), L"P", code),
                              muninJoin(device->getName(), L"", code)};
    return buildColumnsRow(group, ids, 2, true, false);
}

// Repeats the widths and gaps of buildColumnsRow, 40 for the caption and 20 per column, so that
// the titles stand over the values. A change to the widths in one of the two methods must be made
// in the other.
XCDriverLayout* XCViewXmlCreatorMunin::buildColumnsHeader(const int* textIds, int count, bool leadingGap) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addGap(40);
    row->addGap(kSizeSymbol0);
    if (leadingGap) {
        row->addGap(20);
        row->addGap(kSizeSymbol0);
    }
    for (int i = 0; i < count; ++i) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(textIds[i]).data());
        setHeaderFont(*label);
        row->addControl(label, 20, true);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

XCDriverLayout* XCViewXmlCreatorMunin::buildInstantMaxMinHeader() {
    static const int ids[3] = {138, 136, 137};
    return buildColumnsHeader(ids, 3, false);
}

XCDriverLayout* XCViewXmlCreatorMunin::buildInstantMaxHeader() {
    static const int ids[2] = {138, 136};
    return buildColumnsHeader(ids, 2, true);
}

XCDriverLayout* XCViewXmlCreatorMunin::buildPartialTotalHeader() {
    static const int ids[2] = {32944, 32943};
    return buildColumnsHeader(ids, 2, true);
}

XCDriverLayout* XCViewXmlCreatorMunin::buildVoltageRow() {
    SVariableData group;
    setUpMuninGroup(group, kMuninVoltageRow, false);
    return buildInstantMaxMinRow(group);
}

XCDriverLayout* XCViewXmlCreatorMunin::buildCurrentRow() {
    SVariableData group;
    setUpMuninGroup(group, kMuninCurrentRow, false);
    return buildInstantMaxMinRow(group);
}

XCDriverLayout* XCViewXmlCreatorMunin::buildMaxDemandRow() {
    SVariableData group;
    setUpMuninGroup(group, kMuninMaxDemandRow, false);
    return buildMaxRow(group);
}

// One group is set up again for each table entry. Rows without values are skipped, so the result
// may be empty, and buildPowerBox tests for that.
std::vector<XCDriverLayout*> XCViewXmlCreatorMunin::buildPowerRows(bool generated) {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (const MuninRowLayout& layout : kMuninPowerRows) {
        setUpMuninGroup(group, layout, generated);
        if (XCDriverLayout* row = buildInstantMaxMinRow(group))
            rows.push_back(row);
    }
    return rows;
}

std::vector<XCDriverLayout*> XCViewXmlCreatorMunin::buildEnergyRows(bool generated) {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (const MuninRowLayout& layout : kMuninEnergyRows) {
        setUpMuninGroup(group, layout, generated);
        if (XCDriverLayout* row = buildPartialTotalRow(group))
            rows.push_back(row);
    }
    return rows;
}

// --------------------------------------------------------------- TEXT boxes

XCDriverControl* XCViewXmlCreatorMunin::buildVoltageCurrentBox() {
    std::vector<XCDriverLayout*> rows{buildInstantMaxMinHeader()};
    for (XCDriverLayout* row : {buildVoltageRow(), buildCurrentRow()})
        if (row)
            rows.push_back(row);
    return buildLayoutsBox(textId(10056).data(), rows, false, -1, true);
}

XCDriverControl* XCViewXmlCreatorMunin::buildMaxDemandBox() {
    std::vector<XCDriverLayout*> rows{buildInstantMaxHeader()};
    if (XCDriverLayout* row = buildMaxDemandRow())
        rows.push_back(row);
    return buildLayoutsBox(textId(271).data(), rows, false, -1, true);
}

// distinguish chooses between captions that name the direction and the neutral one. The consumed
// box gets text 24534 when there is no generated box beside it, and 32269 when there is.
XCDriverControl* XCViewXmlCreatorMunin::buildPowerBox(bool generated, bool distinguish) {
    std::vector<XCDriverLayout*> rows = buildPowerRows(generated);
    if (rows.empty())
        return nullptr;
    // The header is created only after the rows are known to exist, so the early return has no
    // layout to release.
    rows.insert(rows.begin(), buildInstantMaxMinHeader());
    const int caption = distinguish ? (generated ? 32268 : 32269) : 24534;
    return buildLayoutsBox(textId(caption).data(), rows, false, -1, true);
}

// Follows the same pattern as buildPowerBox with the partial and total columns. Consumed energy
// alone is captioned with text 181; next to a generated box it gets 35076.
XCDriverControl* XCViewXmlCreatorMunin::buildEnergyBox(bool generated, bool distinguish) {
    std::vector<XCDriverLayout*> rows = buildEnergyRows(generated);
    if (rows.empty())
        return nullptr;
    rows.insert(rows.begin(), buildPartialTotalHeader());
    const int caption = distinguish ? (generated ? 35075 : 35076) : 181;
    return buildLayoutsBox(textId(caption).data(), rows, false, -1, true);
}

// This variable has no kind and no phase, which is expressed by -1 for the kind and both indexes;
// setUpMuninGroup cannot be used because it fixes the indexes to 3. Without a value the method
// returns null, and both forms then go without the box.
XCDriverControl* XCViewXmlCreatorMunin::buildOutputBox() {
    SVariableData group;
    group.magnitude = 55;
    group.kind = -1;
    group.firstIndex = -1;
    group.lastIndex = -1;
    group.addCaptionId(38281);
    XCDriverLayout* row = buildVariableValueRow(group);
    if (!row)
        return nullptr;
    std::vector<XCDriverLayout*> rows{row};
    return buildLayoutsBox(textId(34373).data(), rows, false, -1, true);
}

XCDriverControl* XCViewXmlCreatorMunin::newRpeButton(const wchar_t* sign, double value) {
    XCDriverControlForceValues* button = new XCDriverControlForceValues();
    addLanguageText(*button, 34608, sign, false);
    setCaptionFont(*button);
    XCWString rpe = variableId(XCWString(L"RPE"));
    button->addVariable(rpe.data(), value, true);
    addLanguageText(*button, 34609, sign, true);
    button->addRequestMsgText(getLanguageString(33881).data());
    return button;
}

// A translation "Abc" with the suffix " (+)" is added as the single text "Abc (+)". If the lookup
// returns just the text id, two texts are added, the id and then " (+)", because an id with a
// suffix glued to it could no longer be resolved.
void XCViewXmlCreatorMunin::addLanguageText(XCDriverControl& widget, int id, const wchar_t* suffix,
                                            bool tooltip) {
    // The translated text and the suffix as one literal text. Without a
    // translation the lookup gives the text id: it stays an id for the
    // client to resolve, and the suffix follows as a text of its own.
    const XCWString translated = getLanguageString(id);
    XCWString text = translated;
    if (translated.equals(textId(id).data())) {
        tooltip ? widget.addTooltipText(text.data()) : widget.addText(text.data());
        // Emptied so that the lines below add only the suffix and not the id a second time.
        text = XCWString();
    }
    text += suffix;
    tooltip ? widget.addTooltipText(text.data()) : widget.addText(text.data());
}

// Four quarters of 25. The last one stays empty, which keeps the three buttons at a quarter of the
// width each.
XCDriverLayout* XCViewXmlCreatorMunin::buildButtonRow() {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newResetButton(), 25, true);
    row->addGap(kSizeSymbol0);
    row->addControl(newRpeButton(L" (+)", 2.0), 25, true);
    row->addGap(kSizeSymbol0);
    row->addControl(newRpeButton(L" (-)", 4.0), 25, true);
    row->addGap(kSizeSymbol0);
    row->addGap(25);
    row->addGap(kSizeSymbol0);
    return row;
}

// The generated boxes are built before the consumed ones because their existence decides the
// captions of the latter. The order of building does not affect the order on the page, which is
// set by the two column calls.
XCDriverLayout* XCViewXmlCreatorMunin::buildTextView() {
    XCDriverLayout* statusRow = buildStatusRow();
    XCDriverLayout* buttonRow = buildButtonRow();
    XCDriverControl* voltageCurrent = buildVoltageCurrentBox();
    XCDriverControl* generatedEnergy = buildEnergyBox(true, true);
    XCDriverControl* consumedEnergy = buildEnergyBox(false, generatedEnergy != nullptr);
    XCDriverControl* maxDemand = buildMaxDemandBox();
    XCDriverControl* generatedPower = buildPowerBox(true, true);
    XCDriverControl* consumedPower = buildPowerBox(false, generatedPower != nullptr);
    XCDriverControl* output = buildOutputBox();

    // Each column holds the boxes that exist, with their weights.
    auto column = [this](std::initializer_list<std::pair<XCDriverControl*, int>> places) {
        std::vector<XCDriverControl*> boxes;
        std::vector<int> weights;
        for (const auto& place : places)
            if (place.first) {
                // Box and weight are added together so that the two lists stay parallel. A missing
                // box takes its weight with it, and the others share the space: without generated
                // energy the left weights are 2, 2, 2 and 1.
                boxes.push_back(place.first);
                weights.push_back(place.second);
            }
        XCDriverLayout* inner = buildWeightedColumn(boxes, weights, kSizeSymbol0);
        XCDriverLayout* padded = new XCDriverLayoutVertical(metrics);
        padded->addGap(kSizeSymbol0);
        padded->addOwnedLayout(inner, 100);
        padded->addGap(kSizeSymbol0);
        return padded;
    };
    // The output box holds a single row, and its weight is half that of the boxes above it.
    XCDriverLayout* left =
        column({{voltageCurrent, 2}, {maxDemand, 2}, {consumedEnergy, 2}, {generatedEnergy, 2}, {output, 1}});
    XCDriverLayout* right = column({{consumedPower, 1}, {generatedPower, 1}});
    XCDriverLayout* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(left, 50);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(right, 50);
    columns->addGap(kSizeSymbol0);

    XCDriverLayout* view = new XCDriverLayoutVertical(metrics);
    view->addGap(kSizeSymbol0);
    view->addOwnedLayout(statusRow, kSizeSymbol1);
    view->addGap(kSizeSymbol0);
    view->addOwnedLayout(columns, 100);
    view->addGap(kSizeSymbol0);
    view->addOwnedLayout(buttonRow, kSizeSymbol0);
    view->addGap(kSizeSymbol0);
    return view;
}

// ------------------------------------------------------------- ANALOG boxes

XCDriverControl* XCViewXmlCreatorMunin::buildBarBox(SVariableData& group) {
    const XCWString id = variableId(mnemonic(group.magnitude, 0, 3));
    XCWString unit;
    XCDriverControl* bar = newBarWidget(id, group.limits.flags == 0x20 ? 32 : 0, &unit);
    if (!bar)
        return nullptr;
    addBarMark(bar, variableId(mnemonic(group.magnitude, 1, 3)), id, 2);
    addBarMark(bar, variableId(mnemonic(group.magnitude, 2, 3)), id, 1);
    // applyVariableLimits expects a list, so the single bar is wrapped in one.
    std::vector<XCDriverControl*> widgets{bar};
    applyVariableLimits(widgets, group.limits, XCWString());
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addControl(bar, kSizeSymbol7, true);
    layout->addGap(kSizeSymbol0);
    return newCaptionedBox(group, unit, layout);
}

// Puts kinds 0 and 1 of magnitude 21 side by side, a row for each phase index of the group.
// setUpMuninGroup sets both indexes to 3, so in this view there is at most one row.
XCDriverControl* XCViewXmlCreatorMunin::buildMaxDemandBarsBox(SVariableData& group) {
    std::vector<XCDriverLayout*> rows;
    XCWString unit;
    std::vector<XCDriverControl*> bars;
    for (int phase = group.firstIndex; phase <= group.lastIndex; ++phase) {
        XCDriverControl* pair[2] = {nullptr, nullptr};
        for (int kind = 0; kind < 2; ++kind) {
            XCWString barUnit;
            pair[kind] = newBarWidget(variableId(mnemonic(21, kind, phase)), 0, &barUnit);
            if (pair[kind] && unit.isEmpty())
                unit = barUnit;
        }
        // A phase with neither bar gives no row; with only one of them, the other half is filled
        // with a gap of 50 so that the existing bar keeps its side.
        if (!pair[0] && !pair[1])
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        for (XCDriverControl* bar : pair) {
            if (bar) {
                row->addControl(bar, 50, true);
                // Collected across all rows, and without null entries, so that the limits can be
                // applied in one call after the loop.
                bars.push_back(bar);
            } else {
                row->addGap(50);
            }
            row->addGap(kSizeSymbol0);
        }
        rows.push_back(row);
    }
    applyVariableLimits(bars, group.limits, XCWString());
    return buildBarRowsBox(rows, 32171, 338, group, unit);
}

XCDriverControl* XCViewXmlCreatorMunin::buildBarPairBox(SVariableData& group) {
    return buildPairBarBox(group, false);
}

// Builds the boxes from the table, pairs them into rows and shares the height equally between the
// rows. The energy, output and button builders are the same ones the TEXT form uses.
XCDriverLayout* XCViewXmlCreatorMunin::buildAnalogView() {
    XCDriverControl* boxes[MuninAnalogBoxCount];
    SVariableData group;
    for (int b = 0; b < MuninAnalogBoxCount; ++b) {
        setUpMuninGroup(group, kMuninAnalogBoxes[b], false);
        // Relies on the order of MuninAnalogBox: the demand box is picked out by name, what lies
        // before MuninPairActive is a single bar, and the rest are pairs. A new enum value must be
        // placed on the right side of that border.
        if (b == MuninBarsDemand)
            boxes[b] = buildMaxDemandBarsBox(group);
        else if (b < MuninPairActive)
            boxes[b] = buildBarBox(group);
        else
            boxes[b] = buildBarPairBox(group);
    }
    XCDriverControl* generatedEnergy = buildEnergyBox(true, true);
    XCDriverControl* consumedEnergy = buildEnergyBox(false, generatedEnergy != nullptr);
    XCDriverControl* output = buildOutputBox();
    XCDriverLayout* buttonRow = buildButtonRow();
    XCDriverLayout* statusRow = buildStatusRow();

    // A pair of boxes side by side; a box that is missing leaves its half
    // empty.
    auto pairRow = [this](XCDriverControl* first, XCDriverControl* second) {
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        for (XCDriverControl* box : {first, second}) {
            if (box)
                row->addControl(box, 50, true);
            else
                row->addGap(50);
            row->addGap(kSizeSymbol0);
        }
        return row;
    };
    // These four rows are added even if their boxes are missing, so the list is never empty. The
    // pairing does not follow the enum: the power factor stands beside the demand and the apparent
    // power beside the active power.
    std::vector<XCDriverLayout*> rows = {
        pairRow(boxes[MuninBarVoltage], boxes[MuninBarCurrent]),
        pairRow(boxes[MuninBarsDemand], boxes[MuninPairFactor]),
        pairRow(boxes[MuninPairActive], boxes[MuninPairApparent]),
        pairRow(boxes[MuninPairCapacitive], boxes[MuninPairInductive]),
    };
    // With both energies the consumed one is on the left. If only one exists it takes the left
    // half and the right half stays empty; with neither, the row is not added.
    if (consumedEnergy || generatedEnergy)
        rows.push_back(consumedEnergy && generatedEnergy
                           ? pairRow(consumedEnergy, generatedEnergy)
                           : pairRow(consumedEnergy ? consumedEnergy : generatedEnergy, nullptr));
    // The gaps of 25 on both sides center the box at half the width.
    if (output) {
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addGap(25);
        row->addControl(output, 50, true);
        row->addGap(25);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }

    // Equal shares; what is left of 100 goes above the first row and below
    // the buttons.
    const int m = static_cast<int>(rows.size());
    // There are four to six rows. Four get 25 and five get 20, with nothing left over; six get 16,
    // which leaves 4, split into 2 above and 2 below. If the remainder were odd, the extra unit
    // would go below. The fixed rows keep m from being zero.
    const int share = 100 / m;
    const int above = (100 - m * share) / 2;
    const int below = 100 - m * share - above;
    XCDriverLayout* view = new XCDriverLayoutVertical(metrics);
    view->addGap(kSizeSymbol0);
    view->addOwnedLayout(statusRow, kSizeSymbol1);
    if (above > 0)
        view->addGap(above);
    view->addGap(kSizeSymbol0);
    for (int r = 0; r < m; ++r) {
        if (r > 0)
            view->addGap(kSizeSymbol0);
        view->addOwnedLayout(rows[static_cast<size_t>(r)], share);
    }
    view->addGap(kSizeSymbol0);
    view->addOwnedLayout(buttonRow, kSizeSymbol0);
    if (below > 0)
        view->addGap(below);
    view->addGap(kSizeSymbol0);
    return view;
}
