/*
 * Builds the page in two stages. buildBody first calls the box builders, each of which looks up
 * its variables and returns null when its main value gives no widget. It then pairs the boxes it
 * got into rows and stacks them below the status row. The builders for measure, voltage, current
 * and power also raise the shared flag hasMaxMin, so they have to run before the reset button is
 * decided on. The analog argument switches those boxes and the flow between bars and value rows,
 * while energy and counter look the same in both modes.
 */
#include "views/meters/XCViewXmlCreatorTAHIK.h"

#include <utility>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "model/tables/VariableInfo.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlResetMaxMin.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// The fields are magnitude, caption text id, limit code and limit flags, in that order. The
// magnitude of this entry is also the key by which boxVariable recognises the measure, so no other
// box may use the same number.
const XCViewXmlCreatorTAHIK::MagnitudeBox XCViewXmlCreatorTAHIK::kMeasure = {62, 822, L"ME", 6};
const XCViewXmlCreatorTAHIK::MagnitudeBox XCViewXmlCreatorTAHIK::kVoltage = {0, 24560, L"V", 6};
const XCViewXmlCreatorTAHIK::MagnitudeBox XCViewXmlCreatorTAHIK::kCurrent = {5, 24510, L"A", 2};
const XCViewXmlCreatorTAHIK::MagnitudeBox XCViewXmlCreatorTAHIK::kPower = {9, 24501, L"AP", 2};

namespace {

// The row labels of the value, its maximum and its minimum.
const int kTahikRowCaptions[3] = {796, 797, 798};

} // namespace

XCViewXmlCreatorTAHIK::XCViewXmlCreatorTAHIK(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled) {}

// The index i goes to a different place in the mnemonic depending on the box. For i = 2 the
// measure asks for mnemonic(64, -1, -1), because 62 + 2 is a magnitude of its own, whereas the
// voltage asks for mnemonic(0, 2, -1).
XCWString XCViewXmlCreatorTAHIK::boxVariable(const MagnitudeBox& box, int i) const {
    // The measure's peak and valley are magnitudes of their own; the other
    // values name their extremes by the kind.
    if (box.magnitude == kMeasure.magnitude)
        return variableId(mnemonic(box.magnitude + i, -1, -1));
    return variableId(mnemonic(box.magnitude, i, -1));
}

// Only the value itself decides whether there is a box. A missing maximum or minimum just leaves
// out its mark or row. The unit in the box caption comes from the value, and the limits are
// applied once at the end to the widgets collected on the way, not to their labels.
XCDriverControl* XCViewXmlCreatorTAHIK::buildMagnitudeBox(const MagnitudeBox& box, bool analog) {
    const XCWString value = boxVariable(box, 0);
    XCWString unit;
    std::vector<XCDriverControl*> widgets;
    std::vector<XCDriverLayout*> rows;
    if (analog) {
        XCDriverControl* widget = newBarWidget(value, 0, &unit);
        if (!widget)
            return nullptr;
        auto* bar = static_cast<XCDriverControlBar*>(widget);
        bar->addText(L" ");
        // Indexed by the same i as boxVariable, so entry 0 is only a filler: the maximum (1) is
        // marked on the right and the minimum (2) on the left.
        const int aligns[3] = {0, XCDriverControlFont::Right, XCDriverControlFont::Left};
        for (int i = 1; i <= 2; ++i) {
            // Whether the mark was really added is read from the bar's variable count. Only a
            // count that grew raises hasMaxMin, so an extreme that adds nothing to the bar does
            // not bring up the reset button.
            const size_t before = bar->getVariables().size();
            addBarMark(bar, boxVariable(box, i), value, aligns[i]);
            if (bar->getVariables().size() > before)
                hasMaxMin = true;
        }
        rows.push_back(buildPairRow(bar, 100));
        widgets.push_back(bar);
    } else {
        // The value comes first, so the early return happens before any row or label exists. If
        // only the maximum is missing, the box still gets two rows, value and minimum, each with
        // its own caption because the caption is picked by i and not by the row's position.
        for (int i = 0; i < 3; ++i) {
            XCWString own;
            XCDriverControl* widget = newValueWidget(boxVariable(box, i), 0, &own);
            if (!widget) {
                if (i == 0)
                    return nullptr;
                continue;
            }
            if (i == 0)
                unit = own;
            else
                hasMaxMin = true;
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(textId(kTahikRowCaptions[i]).data());
            setCaptionFont(*label);
            rows.push_back(buildPairRow(label, 50, widget, 50));
            widgets.push_back(widget);
        }
    }
    SVariableLimitData limits;
    limits.flags = box.limitFlags;
    limits.code = box.limitCode;
    applyVariableLimits(widgets, limits, XCWString());
    return buildSpreadRowsBox(box.captionId, unit, rows, analog ? kSizeSymbol7 : kSizeSymbol1);
}

// The equal gaps of 50 above and below keep the single row in the middle of its box, whatever
// height the box is given.
XCDriverLayout* XCViewXmlCreatorTAHIK::labelValueColumn(XCDriverControl* label, XCDriverControl* value) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addOwnedLayout(buildPairRow(label, 50, value, 50), kSizeSymbol1);
    column->addGap(50);
    return column;
}

// A separate variable is bound here just to read its description. The tests run in the order bind,
// getInfo, null pointer, empty string, and failing at any of them leads to the fallback text, so
// the widget gets a text in every case.
void XCViewXmlCreatorTAHIK::addDescription(XCDriverControl& widget, const XCWString& id,
                                           int fallbackId) const {
    XCDriverVariable variable;
    variable.setReference(id);
    VariableInfo info;
    if (variable.bind() && variable.getInfo(info) && info.description && *info.description)
        widget.addTextFromXml(info.description);
    else
        widget.addText(textId(fallbackId).data());
}

// The caption id 796 is the one the magnitude boxes use for their value row, so the energy is
// labelled like the other values. The unit goes into the box caption, not the label.
XCDriverControl* XCViewXmlCreatorTAHIK::buildEnergyBox() {
    XCWString unit;
    XCDriverControl* value = newValueWidget(variableId(mnemonic(34, -1, -1)), 0, &unit);
    if (!value)
        return nullptr;
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(textId(796).data());
    setCaptionFont(*label);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = labelValueColumn(label, value);
    box->addText(textId(24500).data());
    addUnitCaption(*box, unit);
    setCaptionFont(*box);
    return box;
}

// The box caption is always text 668, while the label carries the variable's description and the
// unit. Without a description, both show text 668 and only the label adds the unit.
XCDriverControl* XCViewXmlCreatorTAHIK::buildCounterBox() {
    const XCWString id = variableId(mnemonic(60, -1, 1));
    XCWString unit;
    XCDriverControl* value = newValueWidget(id, 0, &unit);
    if (!value)
        return nullptr;
    XCDriverControlLabel* label = new XCDriverControlLabel();
    addDescription(*label, id, 668);
    addUnitCaption(*label, unit);
    setCaptionFont(*label);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = labelValueColumn(label, value);
    box->addText(textId(668).data());
    setCaptionFont(*box);
    return box;
}

XCDriverControl* XCViewXmlCreatorTAHIK::buildFlowBox(bool analog) {
    const XCWString id = variableId(mnemonic(61, -1, 1));
    XCWString unit;
    XCDriverControl* widget = analog ? newBarWidget(id, 0, &unit) : newValueWidget(id, 0, &unit);
    if (!widget)
        return nullptr;
    // The limit call takes a list, so the one widget is wrapped in a vector. This works for the
    // bar and the value widget alike.
    std::vector<XCDriverControl*> limited{widget};
    SVariableLimitData limits;
    limits.flags = 6;
    limits.code = L"F1";
    applyVariableLimits(limited, limits, XCWString());
    XCDriverControlBox* box = new XCDriverControlBox();
    // The description and the unit: the bar's box caption, or the label of
    // the value.
    XCDriverControl* described = box;
    // Both branches set the box layout, but only the value branch gives the box text 669 here,
    // since its description goes to the label. In the bar branch described still points to the
    // box, whose caption is then filled by addDescription below.
    if (analog) {
        widget->addText(L" ");
        XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(buildPairRow(widget, 100), 100);
        column->addGap(kSizeSymbol0);
        box->layout = column;
    } else {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        setCaptionFont(*label);
        box->layout = labelValueColumn(label, widget);
        box->addText(textId(669).data());
        described = label;
    }
    addDescription(*described, id, 669);
    addUnitCaption(*described, unit);
    setCaptionFont(*box);
    return box;
}

void XCViewXmlCreatorTAHIK::buildBody(XmlNode* root, bool analog) {
    // Cleared first because the box builders only ever set it. Otherwise a second build would
    // inherit the reset button of the first.
    hasMaxMin = false;
    XCDriverControl* measure = buildMeasureBox(analog);
    XCDriverControl* voltage = buildMagnitudeBox(kVoltage, analog);
    XCDriverControl* current = buildMagnitudeBox(kCurrent, analog);
    XCDriverControl* power = buildMagnitudeBox(kPower, analog);
    XCDriverControl* energy = buildEnergyBox();
    XCDriverControl* counter = buildCounterBox();
    XCDriverControl* flow = buildFlowBox(analog);
    // Rows: the measure; voltage and current; power and energy; the
    // counter; the flow. A row of two boxes shares the width, a single box
    // stands in the middle half.
    std::vector<XCDriverLayout*> rows;
    // A pair with both boxes null gives no row. If the current is missing, for example, the
    // voltage still gets a row of its own, and if both are missing the rows below move up.
    const std::pair<XCDriverControl*, XCDriverControl*> pairs[] = {
        {measure, nullptr}, {voltage, current}, {power, energy}, {counter, nullptr}, {flow, nullptr}};
    for (const auto& pair : pairs)
        if (pair.first || pair.second)
            rows.push_back(buildBoxPairRow(pair.first, pair.second, 50, 50));

    XCDriverLayout* reset = nullptr;
    if (hasMaxMin) {
        XCDriverControlResetMaxMin* button = new XCDriverControlResetMaxMin();
        button->setDeviceAndImage(device->getName().data(), L"SYSTEM-reset.png");
        button->addText(textId(801).data());
        reset = new XCDriverLayoutHorizontal(metrics);
        reset->addGap(kSizeSymbol0);
        // The shares add up to 100 in both cases: 25 + 30 + 45 with a measure box and 30 + 70
        // without one. The button therefore keeps its width of 30 and only its start moves.
        if (measure)
            reset->addGap(25);
        reset->addControl(button, 30, true);
        reset->addGap(measure ? 45 : 70);
        reset->addGap(kSizeSymbol0);
    }

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    auto addReset = [&] {
        if (!reset)
            return;
        column->addOwnedLayout(reset, kSizeSymbol0);
        column->addGap(kSizeSymbol0);
    };
    const int r = static_cast<int>(rows.size());
    // A single row gets 50 between two gaps of 25, with the reset row, if there is one, directly
    // under the box. From two rows on, the reset layout is passed to addSharedRows instead, so
    // addReset must not be called there as well or the same layout would be added twice.
    if (r == 1) {
        column->addGap(25);
        column->addOwnedLayout(rows.front(), 50);
        column->addGap(kSizeSymbol0);
        addReset();
        column->addGap(25);
    } else if (r >= 2) {
        addSharedRows(column, rows, reset);
    } else if (reset) {
        column->addOwnedLayout(reset, kSizeSymbol0);
        column->addGap(100);
    }
    writeColumnPage(root, column);
}
