#include "views/meters/XCViewXmlCreatorNIFIR.h"

#include <algorithm>
#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIRMeter.h"
#include "model/tables/packVariableCode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// The frequency of a panel meter is one value, not a three-phase total: its
// zones take the configured nominal as it stands.
const XCViewXmlCreatorNIFIR::SRowData XCViewXmlCreatorNIFIR::kMeasureRows[] = {
    {1, 0, 157, nullptr, L"VPN", 6, false},
    {4, 0, 160, nullptr, L"A", 2, false},
    {6, 0, 135, nullptr, L"HZ", 2, false},
    {-1, 0, 0, nullptr, nullptr, 0, false}};

const XCViewXmlCreatorNIFIR::SRowData XCViewXmlCreatorNIFIR::kDigitalInputRows[] = {
    {41, 1, 35187, L" 1", L"DI", 6, false},
    {41, 2, 35187, L" 2", L"DI", 2, false},
    {-1, 0, 0, nullptr, nullptr, 0, false}};

namespace {

const wchar_t* const kNifirOutputs[XCViewXmlCreatorNIFIR::kMaxAlarms] = {L"DO1", L"DO2"};
const wchar_t* const kNifirModes[XCViewXmlCreatorNIFIR::kMaxAlarms] = {L"DO1MODE", L"DO2MODE"};
const wchar_t* const kNifirPulseWidths[XCViewXmlCreatorNIFIR::kMaxAlarms] = {L"PULSEW1", L"PULSEW2"};

const struct {
    int code;
    int textId;
} kNifirAlarmTypes[] = {{0, 37249},  {3, 37250},  {11, 37251}, {12, 37255}, {13, 37256},
                        {16, 37254}, {19, 37253}, {27, 37252}, {28, 37257}, {29, 37258}};

bool nifirTypeIs(const XCDriver* device, std::initializer_list<const wchar_t*> types) {
    const wchar_t* type = device->getType();
    for (const wchar_t* t : types)
        if (type && std::wcscmp(type, t) == 0)
            return true;
    return false;
}

} // namespace

XCViewXmlCreatorNIFIR::XCViewXmlCreatorNIFIR(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled), meter(dynamic_cast<XCDriverDeviceNIFIRMeter*>(d)),
      alarmCount(meter ? std::min(meter->getRelayCount(), static_cast<int>(kMaxAlarms)) : 0) {}

int XCViewXmlCreatorNIFIR::alarmTypeTextId(int code) {
    for (const auto& type : kNifirAlarmTypes)
        if (type.code == code)
            return type.textId;
    return 0;
}

bool XCViewXmlCreatorNIFIR::admitsRow(const SRowData& row) const {
    switch (row.family) {
    case 1:
        return nifirTypeIs(device, {L"NIFIRVAC", L"NIFIRVDC"});
    case 4:
        return nifirTypeIs(device, {L"NIFIRAAC", L"NIFIRADC"});
    case 6:
        return nifirTypeIs(device, {L"NIFIRAAC", L"NIFIRVAC"});
    default:
        return true;
    }
}

void XCViewXmlCreatorNIFIR::writeImages(XmlNode* root) {
    greyStatusId = writeDocumentImage(root, L"SYSTEM-status_grey.png");
    greenStatusId = writeDocumentImage(root, L"SYSTEM-status_green.png");
    redStatusId = writeDocumentImage(root, L"SYSTEM-status_red.png");
    relayOpenId = writeDocumentImage(root, L"SYSTEM-relay_open.png");
    relayClosedId = writeDocumentImage(root, L"SYSTEM-relay_close.png");
}

XCDriverControl* XCViewXmlCreatorNIFIR::newCodeValue(uint32_t code, bool digital, int limitFlags,
                                                     XCWString& unit) {
    // Found by code, then bound by its reference like every other variable
    // of a view.
    const XCWString reference = codeReference(code);
    if (reference.isEmpty())
        return nullptr;
    if (!digital)
        return newValueWidget(reference, limitFlags == 0x20 ? 32 : 0, &unit);
    SelectionTypeSet mask;
    VariableDisplay display;
    display.mask = &mask;
    if (!readVariableDisplay(reference, display))
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->displayType = limitFlags == 0x20 ? 32 : 0;
    value->setDigitalVariable(reference.data(), mask);
    setValueFont(*value);
    unit = display.unit;
    return value;
}

XCDriverLayout* XCViewXmlCreatorNIFIR::buildCodeRow(const SRowData& row, uint32_t code, bool digital) {
    XCWString unit;
    XCDriverControl* value = newCodeValue(code, digital, row.limitFlags, unit);
    if (!value)
        return nullptr;
    std::vector<XCDriverControl*> limited{value};
    SVariableLimitData limits;
    limits.flags = row.limitFlags;
    limits.code = row.limitCode ? row.limitCode : L"";
    limits.threePhaseTotal = row.total;
    applyVariableLimits(limited, limits, XCWString());
    return buildPairRow(newRowLabel(textId(row.captionId), row.suffix, unit), 30, value, 70);
}

XCDriverLayout* XCViewXmlCreatorNIFIR::buildValueRow(const SRowData& row) {
    const uint32_t code = row.index <= 0 ? packVariableCodeAlt(row.family, 1, 4, 0, 0, 0)
                                         : packVariableCode(1, 0, 0, 0, 0, 0, 0, row.index, row.family);
    return buildCodeRow(row, code, row.family == 41);
}

XCDriverControl* XCViewXmlCreatorNIFIR::buildMeasuresBox() {
    std::vector<XCDriverLayout*> rows =
        walkTable(kMeasureRows, [this](const SRowData& row) { return buildValueRow(row); });
    return buildLayoutsBox(textId(796).data(), rows, false, -1, true);
}

XCDriverControl* XCViewXmlCreatorNIFIR::buildDigitalInputsBox() {
    std::vector<XCDriverLayout*> rows =
        walkTable(kDigitalInputRows, [this](const SRowData& row) { return buildValueRow(row); });
    return buildLayoutsBox(textId(570).data(), rows, false, -1, true);
}

XCDriverControl* XCViewXmlCreatorNIFIR::newPulseWidthCell(int n) {
    XCDriverControl* value = newValueWidget(variableId(kNifirPulseWidths[n - 1]), 0, nullptr);
    if (value)
        setCaptionFont(*value);
    return value;
}

XCDriverControl* XCViewXmlCreatorNIFIR::buildAlarmsBox() {
    std::vector<XCDriverLayout*> rows;
    for (int n = 1; n <= alarmCount; ++n) {
        const XCWString output = variableId(kNifirOutputs[n - 1]);
        const XCWString mode = variableId(kNifirModes[n - 1]);
        VariableDisplay display;
        if (!readVariableDisplay(mode, display) || !readVariableDisplay(output, display))
            continue;
        XCDriverControl* pulse = newPulseWidthCell(n);
        if (!pulse)
            continue;

        XCDriverControlLabel* caption = new XCDriverControlLabel();
        caption->addText(formatLanguageText(35006, n, 255).data());
        setCaptionFont(*caption);

        XCDriverControlCondition* modeWidget = new XCDriverControlCondition();
        const int typeTextId = alarmTypeTextId(meter->getRelayItem(n));
        const std::vector<XCWString> modeTexts[3] = {
            {textId(39556)},
            typeTextId ? std::vector<XCWString>{textId(32053), XCWString(L": "), textId(typeTextId)}
                       : std::vector<XCWString>{textId(32053), XCWString(L": ")},
            {textId(32180)}};
        for (int value = 0; value <= 2; ++value)
            modeWidget->addConditionTextFromStrings(
                modeWidget->addCondition(mode.data(), value, value), modeTexts[value], L"MS sans serif", 8.0,
                XCDriverControlFont::Bold, XCDriverControlFont::Left, XCDriverControlFont::Center, 0, 60);

        XCDriverControl* state = newImageCondition(output, relayOpenId, 0, relayClosedId, 0);

        // Close forces 1 while open, open forces 0 while closed; both only
        // while the output is free (mode 0).
        XCDriverControlForceValues* buttons[2];
        const struct {
            double value;
            double when;
            const XCWString* image;
            int tooltip;
        } kinds[2] = {{0.0, 1.0, &relayOpenId, 24524}, {1.0, 0.0, &relayClosedId, 35094}};
        for (int i = 0; i < 2; ++i) {
            XCDriverControlForceValues* button = new XCDriverControlForceValues();
            button->button = true;
            setCentredFont(*button);
            XCDriverControlForceValues::SVariable* forced =
                button->addVariable(output.data(), kinds[i].value, true);
            button->addVariableCondition(forced, output.data(), kinds[i].when, kinds[i].when);
            button->addEnableCondition(mode.data(), 0.0, 0.0);
            button->setImage(kinds[i].image->data(), true);
            button->addTooltipText(textId(kinds[i].tooltip).data());
            buttons[i] = button;
        }
        XCDriverLayout* buttonRow = new XCDriverLayoutHorizontal(metrics);
        buttonRow->addGap(kSizeSymbol0);
        buttonRow->addControl(buttons[0], 50, true);
        buttonRow->addGap(kSizeSymbol1);
        buttonRow->addControl(buttons[1], 50, true);

        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        for (XCDriverControl* cell : {static_cast<XCDriverControl*>(caption), pulse,
                                      static_cast<XCDriverControl*>(modeWidget), state}) {
            row->addControl(cell, 20, true);
            row->addGap(kSizeSymbol0);
        }
        row->addOwnedLayout(buttonRow, 20);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }

    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    for (int id : {34519, 34205, 33979, 24557, 34213}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(formatLanguageText(id, alarmCount + 1, 255).data());
        if (id == 24557 || id == 34213)
            setCentredFont(*label);
        else
            setCaptionFont(*label);
        header->addControl(label, 20, true);
        header->addGap(kSizeSymbol0);
    }
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    content->addOwnedLayout(header, 30);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(buildSpreadRows(rows, kSizeSymbol0), 70);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = content;
    box->addText(textId(36754).data());
    setCaptionFont(*box);
    return box;
}

void XCViewXmlCreatorNIFIR::writePage(XmlNode* root, XCDriverLayout* upper, XCDriverControl* alarms,
                                      XCDriverLayout* buttons) {
    XCDriverLayout* alarmRow = new XCDriverLayoutHorizontal(metrics);
    alarmRow->addGap(kSizeSymbol0);
    alarmRow->addControl(alarms, 100, true);
    alarmRow->addGap(kSizeSymbol0);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    if (upper) {
        column->addOwnedLayout(upper, 50);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(alarmRow, 50);
        column->addGap(kSizeSymbol0);
    } else {
        column->addGap(25);
        column->addOwnedLayout(alarmRow, 50);
        column->addGap(kSizeSymbol0);
        column->addGap(25);
    }
    if (buttons) {
        column->addOwnedLayout(buttons, kSizeSymbol0);
        column->addGap(kSizeSymbol0);
    }
    writeColumnPage(root, column);
}

void XCViewXmlCreatorNIFIR::buildBody(XmlNode* root, bool) {
    writeImages(root);
    XCDriverControl* measures = buildMeasuresBox();
    XCDriverControl* inputs = buildDigitalInputsBox();
    XCDriverControl* alarms = buildAlarmsBox();
    XCDriverLayout* upper = nullptr;
    if (measures || inputs) {
        upper = new XCDriverLayoutHorizontal(metrics);
        upper->addGap(kSizeSymbol0);
        XCDriverLayout* measuresColumn = nullptr;
        if (measures) {
            measuresColumn = new XCDriverLayoutVertical(metrics);
            measuresColumn->addControl(measures, 100, true);
        }
        if (measuresColumn && inputs) {
            upper->addOwnedLayout(measuresColumn, 50);
            upper->addGap(kSizeSymbol0);
            upper->addControl(inputs, 50, true);
        } else {
            upper->addGap(25);
            if (measuresColumn)
                upper->addOwnedLayout(measuresColumn, 50);
            else
                upper->addControl(inputs, 50, true);
            upper->addGap(25);
        }
        upper->addGap(kSizeSymbol0);
    }
    writePage(root, upper, alarms, nullptr);
}
