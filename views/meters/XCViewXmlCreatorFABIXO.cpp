#include "views/meters/XCViewXmlCreatorFABIXO.h"

#include "drivers/framework/XCDriver.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const XCViewXmlCreatorFABIXO::SMeasurementRow kFabixOMeasurements[] = {
    {L"AUX", true}, {L"CONTROL", true}, {L"CNT1", false}, {L"CNT2", false}};
const XCViewXmlCreatorFABIXO::SMeasurementRow kFabixHMeasurements[] = {
    {L"CONTROL", true}, {L"MERAW", true}, {L"TIME", true}};
const XCViewXmlCreatorFABIXO::SMeasurementRow kFabixUMeasurements[] = {
    {L"CONTROL", true},     {L"MERAW", true}, {L"TIME", true},      {L"ADC", true},
    {L"TEMPERATURE", true}, {L"EMF", true},   {L"RESISTANCE", true}};

const wchar_t* const kFabixOStatusBits[] = {L"ST1_0", L"ST1_3",  L"ST1_5",  L"ST1_6",  L"ST1_7",  L"ST1_8",
                                            L"ST1_9", L"ST1_10", L"ST1_11", L"ST1_12", L"ST1_14", L"ST1_15"};
const wchar_t* const kFabixHStatusBits[] = {L"ST1_0",  L"ST1_3",  L"ST1_6",  L"ST1_7",  L"ST1_9",
                                            L"ST1_10", L"ST1_11", L"ST1_12", L"ST1_14", L"ST1_15"};

// The display box: the value and its extremes, each captioned by its text
// id; all three take the limits of DSPI.
const struct {
    const wchar_t* name;
    int captionId;
} kFabixDisplayRows[] = {{L"DSPI", 32171}, {L"DSPMX", 338}, {L"DSPMN", 337}};

template <class T, size_t N> constexpr int fabixCount(const T (&)[N]) {
    return static_cast<int>(N);
}

} // namespace

const XCViewXmlCreatorFABIXO::SModel XCViewXmlCreatorFABIXO::kFABIXO = {kFabixOMeasurements,
                                                                        fabixCount(kFabixOMeasurements),
                                                                        kFabixOStatusBits,
                                                                        fabixCount(kFabixOStatusBits),
                                                                        3,
                                                                        true,
                                                                        50,
                                                                        50,
                                                                        55,
                                                                        35,
                                                                        10};
const XCViewXmlCreatorFABIXO::SModel XCViewXmlCreatorFABIXO::kFABIXH = {kFabixHMeasurements,
                                                                        fabixCount(kFabixHMeasurements),
                                                                        kFabixHStatusBits,
                                                                        fabixCount(kFabixHStatusBits),
                                                                        4,
                                                                        false,
                                                                        50,
                                                                        50,
                                                                        50,
                                                                        50,
                                                                        0};
const XCViewXmlCreatorFABIXO::SModel XCViewXmlCreatorFABIXO::kFABIXU = {kFabixUMeasurements,
                                                                        fabixCount(kFabixUMeasurements),
                                                                        kFabixHStatusBits,
                                                                        fabixCount(kFabixHStatusBits),
                                                                        4,
                                                                        false,
                                                                        35,
                                                                        65,
                                                                        50,
                                                                        50,
                                                                        0};

XCViewXmlCreatorFABIXO::XCViewXmlCreatorFABIXO(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorFABIXO(d, m, kFABIXO) {}

XCViewXmlCreatorFABIXO::XCViewXmlCreatorFABIXO(XCDriver* d, const XCDriverLayoutMetrics* m,
                                               const SModel& model)
    : XCViewXmlCreatorFABIX(d, m), m_model(model) {}

XCDriverControl* XCViewXmlCreatorFABIXO::buildDisplayBox() {
    std::vector<XCDriverLayout*> rows;
    std::vector<XCDriverControl*> values;
    for (const auto& entry : kFabixDisplayRows) {
        XCWString unit;
        XCDriverControl* value = newValueWidget(variableId(entry.name), 0, &unit);
        if (!value)
            continue;
        rows.push_back(buildValueRow(newRowLabel(textId(entry.captionId), nullptr, unit), value));
        values.push_back(value);
    }
    SVariableLimitData limits;
    limits.flags = 6;
    limits.code = L"DSPI";
    applyVariableLimits(values, limits, XCWString());
    return newSpreadRowsBox(35470, XCWString(), rows, kSizeSymbol1);
}

XCDriverControl* XCViewXmlCreatorFABIXO::buildMeasurementBox() {
    std::vector<XCDriverLayout*> rows;
    for (int i = 0; i < m_model.measurementCount; ++i) {
        const SMeasurementRow& entry = m_model.measurements[i];
        const XCWString id = variableId(entry.name);
        XCDriverControl* value = newValueWidget(id, 0, nullptr);
        if (!value)
            continue;
        rows.push_back(buildValueRow(newDescriptionLabel(id, true), value));
        if (entry.limits) {
            std::vector<XCDriverControl*> limited{value};
            SVariableLimitData limits;
            limits.flags = 6;
            limits.code = entry.name;
            applyVariableLimits(limited, limits, XCWString());
        }
    }
    return newSpreadRowsBox(35495, XCWString(), rows, kSizeSymbol1);
}

XCDriverControl* XCViewXmlCreatorFABIXO::buildStatusBox() {
    std::vector<XCDriverLayout*> rows;
    for (int i = 0; i < m_model.statusBitCount; ++i) {
        const XCWString id = variableId(m_model.statusBits[i]);
        XCDriverControl* value = newValueWidget(id, 0, nullptr);
        if (value)
            rows.push_back(buildValueRow(newDescriptionLabel(id, false), value));
    }
    return newSpreadRowsBox(24557, XCWString(), rows, kSizeSymbol1);
}

XCDriverControl* XCViewXmlCreatorFABIXO::buildAlarmsBox() {
    std::vector<XCDriverLayout*> rows;
    for (int n = 1; n <= m_model.alarms; ++n) {
        if (!hasAlarm(n))
            continue;
        const XCWString led = numberedVariable(L"ALARMLED%d", n);
        XCDriverControlForceValues* ledOff = new XCDriverControlForceValues();
        ledOff->button = true;
        ledOff->addText(textId(39059).data());
        setCaptionFont(*ledOff);
        ledOff->addVariable(led.data(), 1.0, true);
        ledOff->addEnableCondition(numberedVariable(L"CANLEDOFF%d", n).data(), 1.0, 1.0);

        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(newNumberedCaption(35006, n), 30, true);
        row->addGap(kSizeSymbol0);
        row->addControl(newAlarmRelayLamp(n), 5, true);
        row->addGap(kSizeSymbol0);
        row->addOwnedLayout(buildAlarmTypeButtons(n), 15);
        row->addGap(10);
        row->addControl(newNumberedCaption(39184, n), 30, true);
        row->addGap(kSizeSymbol0);
        row->addControl(newTwoStateLamp(led, statusGreyImageId, 39060, statusRedImageId, 39062), lampWidth,
                        true);
        row->addGap(kSizeSymbol0);
        row->addControl(ledOff, 10, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    return newSpreadRowsBox(303, XCWString(), rows, kSizeSymbol0);
}

XCDriverControl* XCViewXmlCreatorFABIXO::buildResetBox() {
    std::vector<XCDriverLayout*> items;
    for (const wchar_t* name : {L"RESET", L"STARTSTOP"}) {
        const XCWString id = variableId(name);
        XCDriverControl* label = newDescriptionLabel(id, false);
        if (!label)
            continue;
        XCDriverLayout* item = new XCDriverLayoutHorizontal(metrics);
        item->addGap(kSizeSymbol0);
        item->addControl(label, 100, true);
        item->addGap(kSizeSymbol0);
        item->addControl(newTwoStateLamp(id, statusGreyImageId, 32180, statusGreenImageId, 32179), lampWidth,
                         true);
        item->addGap(kSizeSymbol0);
        items.push_back(item);
    }
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    if (items.size() == 2) {
        layout->addOwnedLayout(items[0], 50);
        layout->addGap(kSizeSymbol0);
        layout->addOwnedLayout(items[1], 50);
    } else if (items.size() == 1) {
        layout->addOwnedLayout(items[0], 100);
    } else {
        layout->addGap(100);
    }
    layout->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = layout;
    box->addText(textId(33882).data());
    setCaptionFont(*box);
    return box;
}

void XCViewXmlCreatorFABIXO::buildBody(XmlNode* root, bool) {
    writeImages(root);
    XCDriverControl* display = buildDisplayBox();
    XCDriverControl* measurement = buildMeasurementBox();
    XCDriverControl* status = buildStatusBox();
    XCDriverControl* alarms = buildAlarmsBox();
    XCDriverControl* reset = m_model.resetBox ? buildResetBox() : nullptr;

    XCDriverLayout* left = new XCDriverLayoutVertical(metrics);
    left->addControl(display, m_model.displayShare, true);
    left->addGap(kSizeSymbol0);
    left->addControl(measurement, m_model.measurementShare, true);
    XCDriverLayout* upper = new XCDriverLayoutHorizontal(metrics);
    upper->addGap(kSizeSymbol0);
    upper->addOwnedLayout(left, 50);
    upper->addGap(kSizeSymbol0);
    upper->addControl(status, 50, true);
    upper->addGap(kSizeSymbol0);

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(upper, m_model.upperShare);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buildPairRow(alarms, 100), m_model.alarmShare);
    column->addGap(kSizeSymbol0);
    if (reset) {
        column->addOwnedLayout(buildPairRow(reset, 100), m_model.resetShare);
        column->addGap(kSizeSymbol0);
    }
    writeColumnPage(root, column);
}
