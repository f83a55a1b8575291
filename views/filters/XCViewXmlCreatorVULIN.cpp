/*
 * Turns a SensorViewModel table into the XML view of a sensor. writeModelPrelude embeds the images
 * and stores their ids and sizes in members that the box builders read, so it has to run before a
 * view is built. The text view sets measures beside alarms; the analog view sets a stack of bars
 * beside the same alarms; a model flag adds counters and digital inputs to both. Both views end in
 * writeRows, which adds the status row and writes the XML.
 */
#include "views/filters/XCViewXmlCreatorVULIN.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The number becomes the limit flags of the row. buildMeasuresBox compares the codes SIGNALI and
// BATTERYI literally to add an icon, so renaming them here would lose it.
const SensorViewModel::Measure kVulinMeasures[] = {
    {L"SIGNALI", 4}, {L"BATTERYI", 4}, {L"LIGHT_RMSI", 6}, {L"TI", 6}, {L"LIGHTI", 6}, {L"HUMIDITYI", 6},
};

const wchar_t* const kVulinAlarms[] = {
    L"ALARM_HIGH_TEMPERATURE", L"ALARM_LOW_TEMPERATURE", L"ALARM_HIGH_LIGHT", L"ALARM_LOW_LIGHT",
    L"ALARM_HIGH_HUMIDITY",    L"ALARM_LOW_HUMIDITY",    L"FAIL_SENSOR",      L"BATTERY_LOW",
    L"DEVICE_STATE_PRESENCE",
};

// The last number is the share of the height: 17 + 17 + 16 + 16 + 17 + 17 = 100. A bar added here
// means sharing out the 100 again.
const SensorViewModel::Bar kVulinBars[] = {
    {SensorViewModel::SignalBar, 363, -1, 39410, nullptr, 4, 17},
    {SensorViewModel::BatteryBar, 364, -1, 39411, nullptr, 4, 17},
    {SensorViewModel::PlainBar, 367, -1, 39412, nullptr, 6, 16},
    {SensorViewModel::PlainBar, 237, -1, 32750, nullptr, 6, 16},
    {SensorViewModel::PlainBar, 365, -1, 39409, nullptr, 6, 17},
    {SensorViewModel::PlainBar, 366, -1, 35624, nullptr, 6, 17},
};

// The counts repeat the table lengths by hand, 6 measures, 9 alarms and 6 bars, and must follow
// them. The closing false is inputsAndCounters, which leaves out the second row of boxes and the
// relay images.
const SensorViewModel kVulinModel = {
    kVulinMeasures, 6, kVulinAlarms, 9, kVulinBars, 6, false,
};

// Ordered from low to high. Entry i belongs to the range from bound i to bound i + 1 and to
// tooltip i, so five images need the six values of kBatteryBounds.
const wchar_t* const kBatteryFiles[] = {L"VULIN-battery_20.png", L"VULIN-battery_40.png",
                                        L"VULIN-battery_60.png", L"VULIN-battery_80.png",
                                        L"VULIN-battery_100.png"};
// Six images go with seven signal bounds: a reading of 15 lies between 10 and 20 and shows the
// second file, VULIN-coverage_20.png, with tooltip 39427.
const wchar_t* const kCoverageFiles[] = {L"VULIN-coverage_0.png",  L"VULIN-coverage_20.png",
                                         L"VULIN-coverage_40.png", L"VULIN-coverage_60.png",
                                         L"VULIN-coverage_80.png", L"VULIN-coverage_100.png"};

// Neighbouring ranges share their bound: a value on it meets both.
const double kSignalBounds[] = {-2147483648.0, 10.0, 20.0, 40.0, 60.0, 80.0, 2147483647.0};
const int kSignalTooltips[] = {39426, 39427, 39428, 39429, 39430, 39431};
// The outer bounds are the limits of a 32-bit integer, so a reading beyond 0 or 100 still finds an
// image. A reading of 35 lies between 10.01 and 40 and shows VULIN-battery_40.png.
const double kBatteryBounds[] = {-2147483648.0, 10.01, 40.0, 60.0, 80.0, 2147483647.0};
// Matched by position, not by number: the two lowest ranges use 39437 and 39438, the higher ones
// 39434 to 39436.
const int kBatteryTooltips[] = {39437, 39438, 39434, 39435, 39436};

// An image condition's display: the image by id, centred at its real size.
XCDriverControlCondition::SDisplay* showImage(XCDriverControlCondition& condition,
                                              XCDriverControlCondition::SCondition* when,
                                              const XCWString& image) {
    return condition.addConditionImage(when, image.data(), nullptr, XCDriverControlFont::Center,
                                       XCDriverControlFont::Center, true, true);
}

// A condition over id: 0 shows zeroImage, 1 oneImage, each with its
// tooltip (empty: none); no default display.
XCDriverControl* newTwoStateCondition(const XCWString& id, const XCWString& zeroImage,
                                      const XCWString& zeroTooltip, const XCWString& oneImage,
                                      const XCWString& oneTooltip) {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    XCDriverControlCondition::SDisplay* zero =
        showImage(*condition, condition->addCondition(id.data(), 0, 0), zeroImage);
    if (zero && !zeroTooltip.isEmpty())
        condition->addDisplayTooltip(zero, zeroTooltip.data());
    XCDriverControlCondition::SDisplay* one =
        showImage(*condition, condition->addCondition(id.data(), 1, 1), oneImage);
    if (one && !oneTooltip.isEmpty())
        condition->addDisplayTooltip(one, oneTooltip.data());
    return condition;
}

} // namespace

XCViewXmlCreatorVULIN::XCViewXmlCreatorVULIN(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVULIN(deviceIn, metricsIn, kVulinModel) {}

XCViewXmlCreatorVULIN::XCViewXmlCreatorVULIN(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn,
                                             const SensorViewModel& modelIn)
    : XCXmlCreatorView(deviceIn, metricsIn), model(modelIn) {}

XCViewXmlCreatorVULIN::~XCViewXmlCreatorVULIN() = default;

int XCViewXmlCreatorVULIN::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorVULIN::writeModelPrelude(XmlNode* root) {
    // Back to 0 first, so that a second run on the same object keeps no size from an earlier
    // document. A size stays 0 when none of its images gets an id.
    alarmImageWidth = alarmImageHeight = relayImageWidth = iconHeight = 0;
    auto embed = [&](const wchar_t* file, XCWString& id) {
        id = writeDocumentImage(root, file);
        return !id.isEmpty();
    };
    const bool alarmOff = embed(L"VULIN-alarm_off.png", alarmOffImage);
    // embed stands left of the || because a true left side skips the right one. The other way
    // round, a present off image would keep the on image from being embedded. One of the two is
    // enough to set the sizes.
    if (embed(L"VULIN-alarm_on.png", alarmOnImage) || alarmOff) {
        alarmImageWidth = metrics->pixelsToMillimetres(32).cx;
        alarmImageHeight = metrics->pixelsToMillimetres(60).cy;
    }
    // Cleared outside the if: for a model without inputs the embedding below does not run, and ids
    // from an earlier run would stay in place.
    relayOpenImage = relayCloseImage = XCWString();
    if (model.inputsAndCounters) {
        const bool open = embed(L"SYSTEM-relay_open.png", relayOpenImage);
        if (embed(L"SYSTEM-relay_close.png", relayCloseImage) || open)
            relayImageWidth = metrics->pixelsToMillimetres(52).cx;
    }
    bool icon = false;
    // Here too the call comes before the ||, so the loop goes on embedding after the first
    // success. One battery or coverage image is enough to set iconHeight.
    for (int i = 0; i < kBatteryImages; ++i)
        icon = embed(kBatteryFiles[i], batteryImages[i]) || icon;
    for (int i = 0; i < kCoverageImages; ++i)
        icon = embed(kCoverageFiles[i], coverageImages[i]) || icon;
    if (icon)
        iconHeight = metrics->pixelsToMillimetres(60).cy;
}

// Range i runs from bounds[i] to bounds[i + 1], so bounds must hold count + 1 values, images and
// tooltips count values. Returns null without the variable; the callers then leave a gap of 25.
XCDriverControl* XCViewXmlCreatorVULIN::buildPercentageCondition(const wchar_t* code, const double* bounds,
                                                                 const XCWString* images, const int* tooltips,
                                                                 int count) {
    if (!variableExists(XCWString(code)))
        return nullptr;
    const XCWString id = variableId(XCWString(code));
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    for (int i = 0; i < count; ++i) {
        XCDriverControlCondition::SDisplay* display =
            showImage(*condition, condition->addCondition(id.data(), bounds[i], bounds[i + 1]), images[i]);
        if (display)
            condition->addDisplayTooltip(display, textId(tooltips[i]).data());
    }
    return condition;
}

XCDriverControl* XCViewXmlCreatorVULIN::buildSignalCondition() {
    return buildPercentageCondition(L"SIGNAL_PERCENTAGE", kSignalBounds, coverageImages, kSignalTooltips,
                                    kCoverageImages);
}

XCDriverControl* XCViewXmlCreatorVULIN::buildBatteryCondition() {
    return buildPercentageCondition(L"BATTERY_PERCENTAGE", kBatteryBounds, batteryImages, kBatteryTooltips,
                                    kBatteryImages);
}

// Spaces the rows evenly and takes them over, emptying the caller's vector. An empty list still
// gives a box: m is 1, step is 100 and the column is a single gap. buildAnalogView adds the alarms
// box without a null check on that basis.
XCDriverControl* XCViewXmlCreatorVULIN::buildRowsBox(int captionId, std::vector<XCDriverLayout*>& rows,
                                                     int rowHeight) {
    // n rows share 100 % among n + 1 equal gaps; the remainder is split
    // before and after.
    const int m = static_cast<int>(rows.size()) + 1;
    // With 6 rows m is 7, step 14 and rest 2: 1 + 7 × 14 + 1 = 100. With 2 rows step is 33 and
    // rest 1; lead becomes 0 and trail 1, so an odd remainder puts the extra share at the bottom.
    const int step = 100 / m;
    const int rest = 100 - step * m;
    const int lead = rest / 2;
    const int trail = rest - lead;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    if (lead > 0)
        column->addGap(lead);
    for (XCDriverLayout* row : rows) {
        column->addGap(step);
        column->addOwnedLayout(row, rowHeight);
    }
    rows.clear();
    column->addGap(step);
    if (trail > 0)
        column->addGap(trail);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(captionId).data());
    setCaptionFont(*box);
    box->layout = column;
    return box;
}

XCDriverControl* XCViewXmlCreatorVULIN::buildMeasuresBox() {
    std::vector<XCDriverLayout*> rows;
    for (int i = 0; i < model.measureCount; ++i) {
        const SensorViewModel::Measure& measure = model.measures[i];
        const XCWString id = variableId(XCWString(measure.code));
        XCDriverControl* caption = newDescriptionLabel(id, true);
        XCDriverControl* value = caption ? newValueWidget(id, 0, nullptr) : nullptr;
        if (!value) {
            // No layout owns the caption yet, so it has to be deleted here. If the caption itself
            // was null, the delete does nothing.
            delete caption;
            continue;
        }
        // Stays null for a measure without an icon and for a device without the percentage
        // variable. Both get the gap of 25, so the values stay aligned: 50 + 25 + 25 = 100.
        XCDriverControl* indicator = nullptr;
        if (XCWString(measure.code).equals(L"SIGNALI"))
            indicator = buildSignalCondition();
        else if (XCWString(measure.code).equals(L"BATTERYI"))
            indicator = buildBatteryCondition();
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(caption, 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(value, 25, true);
        row->addGap(kSizeSymbol0);
        if (indicator)
            row->addControl(indicator, 25, true);
        else
            row->addGap(25);
        SVariableLimitData limits;
        limits.flags = measure.limitFlags;
        limits.code = XCWString(measure.code);
        std::vector<XCDriverControl*> widgets{value};
        applyVariableLimits(widgets, limits, XCWString());
        rows.push_back(row);
    }
    return buildRowsBox(35495, rows, iconHeight);
}

// Serves the alarms and the digital inputs: the lamp shows offImage for 0 and onImage for 1. A
// code without a description label is skipped before its row and lamp are created, so nothing is
// left to release.
XCDriverControl* XCViewXmlCreatorVULIN::buildLampRowsBox(int captionId, const wchar_t* const* codes,
                                                         int count, const XCWString& offImage,
                                                         const XCWString& offTooltip,
                                                         const XCWString& onImage, const XCWString& onTooltip,
                                                         int lampWidth, int rowHeight) {
    std::vector<XCDriverLayout*> rows;
    for (int i = 0; i < count; ++i) {
        const XCWString id = variableId(XCWString(codes[i]));
        XCDriverControl* caption = newDescriptionLabel(id, false);
        if (!caption)
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(caption, 100, true);
        row->addGap(kSizeSymbol0);
        row->addControl(newTwoStateCondition(id, offImage, offTooltip, onImage, onTooltip), lampWidth, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    return buildRowsBox(captionId, rows, rowHeight);
}

XCDriverControl* XCViewXmlCreatorVULIN::buildAlarmsBox() {
    return buildLampRowsBox(303, model.alarms, model.alarmCount, alarmOffImage, textId(39060), alarmOnImage,
                            textId(39062), alarmImageWidth, alarmImageHeight);
}

// The relay images are embedded just for models with inputsAndCounters, and both views call this
// under the same flag. An input of 0 shows the open relay, 1 the closed one.
XCDriverControl* XCViewXmlCreatorVULIN::buildDigitalInputsBox() {
    static const wchar_t* const inputs[] = {L"DI1", L"DI2"};
    return buildLampRowsBox(570, inputs, 2, relayOpenImage, XCWString(), relayCloseImage, XCWString(),
                            relayImageWidth, kSizeSymbol0);
}

// A counter without a value widget is skipped. A missing caption leaves a gap of 55, so value and
// button keep their places: 55 + 30 + 15 = 100.
XCDriverControl* XCViewXmlCreatorVULIN::buildCountersBox() {
    std::vector<XCDriverLayout*> rows;
    const struct {
        const wchar_t* counter;
        const wchar_t* reset;
    } counters[] = {{L"C1", L"RST_C1"}, {L"C2", L"RST_C2"}};
    for (const auto& counter : counters) {
        const XCWString id = variableId(XCWString(counter.counter));
        XCDriverControl* value = newValueWidget(id, 0, nullptr);
        if (!value)
            continue;
        XCDriverControl* caption = newDescriptionLabel(id, true);
        XCDriverControlForceValues* reset = new XCDriverControlForceValues();
        reset->button = true;
        // The button forces 0.0 on the reset variable, RST_C1 for C1, and not on the counter
        // itself.
        reset->addVariable(variableId(XCWString(counter.reset)).data(), 0.0, true);
        reset->addText(textId(24544).data());
        reset->addTooltipText(textId(302).data());
        setCaptionFont(*reset);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        if (caption)
            row->addControl(caption, 55, true);
        else
            row->addGap(55);
        row->addGap(kSizeSymbol0);
        row->addControl(value, 30, true);
        row->addGap(kSizeSymbol0);
        row->addControl(reset, 15, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    return buildRowsBox(487, rows, kSizeSymbol0);
}

// Common to the signal and battery bars, which differ in the icon builder, passed as a member
// function pointer, and in the gap before the icon. Returns null before anything is allocated when
// the variable cannot be read.
XCDriverControl*
XCViewXmlCreatorVULIN::buildIndicatorBarBox(const SVariableData& group, const XCWString& suffix,
                                            XCDriverControl* (XCViewXmlCreatorVULIN::*indicatorOf)(),
                                            bool spaced) {
    // Name, optional suffix and mnemonic are joined by dots: device D, suffix S and mnemonic M
    // give D.S.M, or D.M without a suffix.
    XCWString base = device->getName();
    if (!group.deviceSuffix.isEmpty()) {
        base += L".";
        base += group.deviceSuffix;
    }
    base += L".";
    base += mnemonic(group.magnitude, 0, group.firstIndex);
    SelectionTypeSet mask;
    VariableDisplay display;
    display.mask = &mask;
    if (!readVariableDisplay(base, display))
        return nullptr;
    XCDriverControlBar* bar = new XCDriverControlBar();
    bar->orientation = 2;
    bar->barType = group.limits.flags == 0x20 ? 32 : 0;
    setValueFont(*bar);
    bar->addVariable(base.data(), mask, display.factor, display.decimals, XCDriverControlFont::Top,
                     XCDriverControlFont::Center);
    bar->addText(suffix.data());
    std::vector<XCDriverControl*> widgets{bar};
    applyVariableLimits(widgets, group.limits, XCWString());
    XCDriverControl* indicator = (this->*indicatorOf)();
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addControl(bar, 75, true);
    if (spaced)
        layout->addGap(kSizeSymbol0);
    if (indicator)
        layout->addControl(indicator, 25, true);
    else
        layout->addGap(25);
    layout->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    // The captions are copied because the group is reused: buildAnalogView clears its texts before
    // it fills in the next bar.
    for (const XCDriverControl::XCText* text : group.captions)
        box->addTextCopy(*text);
    if (!display.unit.isEmpty()) {
        XCWString unitCaption(L" (");
        unitCaption += display.unit;
        unitCaption += L")";
        box->addText(unitCaption.data());
    }
    box->layout = layout;
    return box;
}

XCDriverControl* XCViewXmlCreatorVULIN::buildSignalBarBox(const SVariableData& group,
                                                          const XCWString& suffix) {
    return buildIndicatorBarBox(group, suffix, &XCViewXmlCreatorVULIN::buildSignalCondition, false);
}

XCDriverControl* XCViewXmlCreatorVULIN::buildBatteryBarBox(const SVariableData& group,
                                                           const XCWString& suffix) {
    return buildIndicatorBarBox(group, suffix, &XCViewXmlCreatorVULIN::buildBatteryCondition,
                                model.inputsAndCounters);
}

// A lone box gets the full width. No box at all gives null, which writeRows takes as a missing
// row.
XCDriverLayout* XCViewXmlCreatorVULIN::buildPairRow(XCDriverControl* left, XCDriverControl* right) {
    if (!left && !right)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    if (left && right) {
        row->addControl(left, 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(right, 50, true);
    } else {
        row->addControl(left ? left : right, 100, true);
    }
    return row;
}

// Without inputsAndCounters second is not looked at and nobody would take it over, so it must be
// null then. Both views keep to this by building it under the same flag.
void XCViewXmlCreatorVULIN::writeRows(XmlNode* root, XCDriverLayout* first, XCDriverLayout* second) {
    XCDriverLayoutVertical column(metrics);
    column.addGap(kSizeSymbol0);
    column.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column.addGap(kSizeSymbol0);
    if (!model.inputsAndCounters) {
        if (first) {
            column.addOwnedLayout(first, 100);
            column.addGap(kSizeSymbol0);
        }
    } else if (first && second) {
        // Two rows split the height 60 to 40. The single row further down is centred instead, 20 +
        // 60 + 20, so the shares make 100 either way.
        column.addOwnedLayout(first, 60);
        column.addGap(kSizeSymbol0);
        column.addOwnedLayout(second, 40);
        column.addGap(kSizeSymbol0);
    } else if (first || second) {
        column.addGap(20);
        column.addOwnedLayout(first ? first : second, 60);
        column.addGap(kSizeSymbol0);
        column.addGap(20);
    }
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    // column is a local object, so it goes in by addLayout; addOwnedLayout would hand it to view
    // to delete. Declared before view, it also outlives it.
    view.addLayout(&column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

void XCViewXmlCreatorVULIN::buildTextView(XmlNode* root) {
    XCDriverControl* measures = buildMeasuresBox();
    XCDriverControl* alarms = buildAlarmsBox();
    // Both boxes exist even when they hold no rows, so this row splits the width in halves.
    XCDriverLayout* first = buildPairRow(measures, alarms);
    XCDriverLayout* second = nullptr;
    if (model.inputsAndCounters) {
        XCDriverControl* counters = buildCountersBox();
        XCDriverControl* inputs = buildDigitalInputsBox();
        second = buildPairRow(counters, inputs);
    }
    writeRows(root, first, second);
}

void XCViewXmlCreatorVULIN::buildAnalogView(XmlNode* root) {
    XCDriverLayout* bars = new XCDriverLayoutVertical(metrics);
    SVariableData group;
    for (int i = 0; i < model.barCount; ++i) {
        const SensorViewModel::Bar& bar = model.bars[i];
        // One group object serves the whole loop. Without this the captions of the earlier bars
        // would pile up in the later ones; the other fields are simply overwritten.
        group.clearTexts();
        group.magnitude = bar.magnitude;
        group.kind = -1;
        group.firstIndex = bar.phase;
        group.lastIndex = bar.phase;
        group.addCaptionId(bar.captionId);
        if (bar.captionSuffix)
            group.addCaptionText(bar.captionSuffix);
        group.limits.flags = bar.limitFlags;
        // Same arguments as the mnemonic in buildIndicatorBarBox, so the limits and the displayed
        // variable share one code.
        group.limits.code = mnemonic(bar.magnitude, 0, bar.phase);
        group.limits.threePhaseTotal = false;
        XCDriverControl* box = nullptr;
        switch (bar.kind) {
        case SensorViewModel::PlainBar:
            box = buildVariableBarBox(group, XCWString(), false);
            break;
        case SensorViewModel::SignalBar:
            box = buildSignalBarBox(group, XCWString());
            break;
        case SensorViewModel::BatteryBar:
            box = buildBatteryBarBox(group, XCWString());
            break;
        }
        if (i > 0)
            bars->addGap(kSizeSymbol0);
        // A bar whose variable is missing keeps its share empty.
        if (box)
            bars->addControl(box, bar.share, true);
        else
            bars->addGap(bar.share);
    }
    // Put together by hand and not with buildPairRow, which takes two controls, while the left
    // side here is a layout.
    XCDriverLayout* first = new XCDriverLayoutHorizontal(metrics);
    first->addOwnedLayout(bars, 50);
    first->addGap(kSizeSymbol0);
    first->addControl(buildAlarmsBox(), 50, true);
    XCDriverLayout* second = nullptr;
    if (model.inputsAndCounters) {
        XCDriverControl* inputs = buildDigitalInputsBox();
        XCDriverControl* counters = buildCountersBox();
        second = buildPairRow(counters, inputs);
    }
    writeRows(root, first, second);
}
