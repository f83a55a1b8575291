#include "views/analysers/XCViewXmlCreatorTOLOS.h"

#include <cwchar>
#include <vector>

#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/VariableMnemonics.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView OV;

const OV::RowLayout kTolosPowerRows[] = {
    {129, OV::CaptionFixed, 9, OV::MeasurePage, 0, 3, L"AP", 2, true, false},
    {35053, OV::CaptionFixed, 143, OV::MeasurePage, 0, 3, L"RP", 2, true, false},
    {132, OV::CaptionFixed, 15, OV::MeasurePage, 0, 3, L"VA", 2, true, false},
    {133, OV::CaptionFixed, 17, OV::MeasurePage, 0, 3, L"PF", 32, false, false},
};
const OV::RowLayout kTolosGeneratedPowerRows[] = {
    {129, OV::CaptionFixed, 10, OV::MeasurePage, 0, 3, L"NAP", 2, true, false},
    {35053, OV::CaptionFixed, 144, OV::MeasurePage, 0, 3, L"NRP", 2, true, false},
    {133, OV::CaptionFixed, 18, OV::MeasurePage, 0, 3, L"NPF", 32, false, false},
};

// The boxes of the measure pages with their weights. Boxes without rows
// are the model's own (alarm lamps, relay outputs); extendedOnly boxes
// are shown for the TOLOSEXTENDED only.
struct TolosBox {
    OV::BoxLayout box;
    int weight;
    bool extendedOnly;
};
enum { kTolosAlarmBox = 35700, kTolosOutputBox = 571 };
const TolosBox kTolosLeftBoxes[] = {
    {{24560, OV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)}, 5, false},
    {{24510, OV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)}, 4, false},
    {{kTolosAlarmBox, OV::PageInstant, nullptr, 0}, 5, false},
    {{kTolosOutputBox, OV::PageInstant, nullptr, 0}, 5, false},
    {{570, OV::PageInstant, ANALYSER_ROWS(kCompactDigitalInputRows)}, 3, false},
};
const TolosBox kTolosRightBoxes[] = {
    {{32269, OV::PageAll, ANALYSER_ROWS(kTolosPowerRows)}, 8, false},
    {{32268, OV::PageAll, ANALYSER_ROWS(kTolosGeneratedPowerRows)}, 8, false},
    {{32962, OV::PageInstant, ANALYSER_ROWS(kCompactQuadrantRows)}, 3, false},
    {{32342, OV::PageInstant | OV::PageMaximum, ANALYSER_ROWS(kCompactDemandRows)}, 6, true},
    {{32343, OV::PageInstant | OV::PageMaximum, ANALYSER_ROWS(kCompactGeneratedDemandRows)}, 5, true},
};

// The energy rows: magnitude, caption text id, qualifier literal, shown in
// tariff mode 1.
struct TolosEnergyRow {
    int magnitude;
    int captionId;
    const wchar_t* qualifier;
    bool inTariffMode;
};
const TolosEnergyRow kTolosEnergyRows[] = {
    {34, 129, L" Consumida (+)", true},
    {287, 35053, L" Consumida (+)", true},
    {35, 129, L" Generada (-)", false},
    {288, 35053, L" Generada (-)", false},
};

XCWString tolosId(const XCWString& device, const XCWString& code) {
    XCWString id = device;
    id += L".";
    id += code;
    return id;
}

} // namespace

XCViewXmlCreatorTOLOS::XCViewXmlCreatorTOLOS(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorTOLOS::~XCViewXmlCreatorTOLOS() = default;

bool XCViewXmlCreatorTOLOS::isExtended() const {
    return std::wcscmp(device->getType(), L"TOLOSEXTENDED") == 0;
}

int XCViewXmlCreatorTOLOS::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorTOLOS::writeModelPrelude(XmlNode* root) {
    writeStatusImages(root, statusImages);
    relayImageWidth = writeContactImages(root, relayOpenImageId, relayCloseImageId);
    const XCDriverDeviceTOLOS* tolos = dynamic_cast<const XCDriverDeviceTOLOS*>(device);
    tariffMode = tolos ? tolos->getTariffMode() : 0;
}

void XCViewXmlCreatorTOLOS::buildTextView(XmlNode* root) {
    const bool extended = isExtended();
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), L"SYSTEM-var_instant.png", 138},
        {extended ? buildMeasurePage(1) : nullptr, L"SYSTEM-var_maxim.png", 136},
        {extended ? buildMeasurePage(2) : nullptr, L"SYSTEM-var_minim.png", 137},
        {buildEnergyPage(), L"SYSTEM-var_energy.png", 181},
        {extended ? buildHarmonicColumnsPage(57, 15, 15, false) : nullptr, L"SYSTEM-var_armonic_voltage.png",
         808},
        {extended ? buildHarmonicColumnsPage(56, 15, 15, false) : nullptr, L"SYSTEM-var_armonic_current.png",
         809},
    };
    XCDriverControl* tab = buildSheets(sheets, 6);

    // Each button forces one variable of the device to 0 directly.
    const XCWString name = device->getName();
    auto button = [&](int text, const wchar_t* code) {
        XCDriverControlForceValues* force = new XCDriverControlForceValues();
        force->addText(textId(text).data());
        force->addVariable(tolosId(name, XCWString(code)).data(), 0.0, true);
        setCentredFont(*force);
        return force;
    };
    XCDriverLayout* buttons = new XCDriverLayoutHorizontal(metrics);
    if (extended) {
        buttons->addGap(11);
        buttons->addControl(button(37338, L"RSTMAXDEMAND"), 24, true);
        buttons->addGap(3);
        buttons->addControl(button(182, L"RSTMAXMIN"), 24, true);
        buttons->addGap(3);
        buttons->addControl(button(37339, L"RSTENERGY"), 24, true);
        buttons->addGap(11);
    } else {
        buttons->addGap(28);
        buttons->addControl(button(37339, L"RSTENERGY"), 44, true);
        buttons->addGap(28);
    }
    writeTabView(root, tab, buttons);
}

XCDriverLayout* XCViewXmlCreatorTOLOS::buildMeasurePage(int page) {
    const bool extended = isExtended();
    auto take = [&](const TolosBox& entry, std::vector<XCDriverControl*>& boxes, std::vector<int>& weights) {
        if (entry.extendedOnly && !extended)
            return;
        XCDriverControl* built = nullptr;
        if (entry.box.captionId == kTolosAlarmBox && !entry.box.rows) {
            if (page == 0)
                built = buildStateLampBox(kTolosAlarmBox, 368, 2, statusImages[StatusGrey],
                                          statusImages[StatusRed], kSizeSymbol0);
        } else if (entry.box.captionId == kTolosOutputBox && !entry.box.rows) {
            if (page == 0)
                built = buildDigitalOutputBox();
        } else {
            built = buildBoxFromTable(entry.box, page);
        }
        if (built) {
            boxes.push_back(built);
            weights.push_back(entry.weight);
        }
    };
    std::vector<XCDriverControl*> left, right;
    std::vector<int> leftWeights, rightWeights;
    for (const TolosBox& entry : kTolosLeftBoxes)
        take(entry, left, leftWeights);
    for (const TolosBox& entry : kTolosRightBoxes)
        take(entry, right, rightWeights);
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    return buildTwoColumnPage(left, leftWeights, right, rightWeights, buildPhaseHeaderBox(labels, 4, 36, 16),
                              buildPhaseHeaderBox(labels, 4, 36, 16), kSizeSymbol1);
}

XCDriverControl* XCViewXmlCreatorTOLOS::buildDigitalOutputBox() {
    std::vector<XCDriverLayout*> rows;
    for (int output = 1; output <= 2; ++output)
        if (XCDriverLayout* row = buildRelayRow(output))
            rows.push_back(row);
    return buildLayoutsBox(textId(kTolosOutputBox).data(), rows, false, -1, true);
}

XCDriverLayout* XCViewXmlCreatorTOLOS::buildRelayRow(int output) {
    const XCWString id = variableId(mnemonic(55, -1, output));
    XCDriverVariable variable;
    variable.setReference(id);
    VariableInfo info;
    if (!variable.bind() || !variable.getInfo(info))
        return nullptr;
    XCDriverControlLabel* label = new XCDriverControlLabel();
    if (info.description)
        label->addTextFromXml(info.description);
    setCaptionFont(*label);
    // 0 shows the open relay, any other value the closed one.
    XCDriverControl* condition = newImageCondition(id, relayOpenImageId, 0, relayCloseImageId, 0);
    auto force = [&](int text, double value) {
        XCDriverControlForceValues* button = new XCDriverControlForceValues();
        button->addText(textId(text).data());
        button->addTooltipText(L"");
        button->addVariable(id.data(), value, true);
        setCentredFont(*button);
        return button;
    };
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 20, true);
    row->addGap(25);
    row->addControl(condition, relayImageWidth, true);
    row->addGap(25);
    row->addControl(force(24524, 0.0), 15, true);
    row->addGap(kSizeSymbol1);
    row->addControl(force(35094, 1.0), 15, true);
    row->addGap(kSizeSymbol1);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorTOLOS::buildEnergyPage() {
    const bool perTariff = tariffMode == 1;
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(20);
    header->addGap(24);
    header->addGap(kSizeSymbol1);
    auto label = [&](int text) {
        XCDriverControlLabel* made = new XCDriverControlLabel();
        made->addText(textId(text).data());
        setHeaderFont(*made);
        return made;
    };
    if (perTariff) {
        header->addControl(label(216), 12, true);
        header->addControl(label(219), 12, true);
    } else {
        header->addGap(12);
        header->addGap(12);
    }
    header->addGap(kSizeSymbol1);
    if (perTariff)
        header->addGap(12);
    else
        header->addControl(label(32312), 12, true);
    header->addGap(20);

    XCDriverLayout* page = new XCDriverLayoutVertical(metrics);
    page->addGap(50);
    auto place = [&](XCDriverLayout* item) {
        page->addGap(kSizeSymbol4);
        page->addOwnedLayout(item, kSizeSymbol1);
        page->addGap(kSizeSymbol4);
    };
    place(header);
    SVariableData group;
    for (const TolosEnergyRow& entry : kTolosEnergyRows) {
        if (perTariff && !entry.inTariffMode)
            continue;
        group.clearTexts();
        group.magnitude = entry.magnitude;
        group.kind = -1;
        group.firstIndex = 0;
        group.lastIndex = perTariff ? 1 : -1;
        group.limits.flags = -1;
        group.limits.code = XCWString();
        group.addCaptionText(L"E. ");
        group.addCaptionId(entry.captionId);
        group.addCaptionText(entry.qualifier);
        if (XCDriverLayout* row = buildEnergyRow(group))
            place(row);
    }
    page->addGap(50);
    return page;
}

XCDriverLayout* XCViewXmlCreatorTOLOS::buildEnergyRow(SVariableData& group) {
    std::vector<XCWString> codes;
    for (int tariff = group.firstIndex; tariff <= group.lastIndex; ++tariff) {
        XCWString code;
        buildVariableMnemonic(code, static_cast<uint32_t>(group.magnitude), -1, tariff, true, XCWString());
        codes.push_back(code);
    }
    XCWString total;
    buildVariableMnemonic(total, static_cast<uint32_t>(group.magnitude), -1, 3, false, XCWString());
    codes.push_back(total);

    XCWString unit;
    std::vector<XCDriverControl*> values;
    bool any = false;
    for (const XCWString& code : codes) {
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(variableId(code), 0, &valueUnit);
        if (value && !any)
            any = true;
        if (value && unit.isEmpty())
            unit = valueUnit;
        values.push_back(value);
    }
    if (!any)
        return nullptr;
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    for (const XCDriverControl::XCText* text : group.captions)
        caption->addTextCopy(*text);
    if (!unit.isEmpty()) {
        caption->addText(L" (");
        caption->addText(unit.data());
        caption->addText(L")");
    }
    setCaptionFont(*caption);
    const int places = static_cast<int>(values.size());
    const int sum = places + 2;
    const int share = 60 / sum;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(20);
    row->addControl(caption, 2 * share - sum * share + 60, true);
    for (XCDriverControl* value : values) {
        row->addGap(kSizeSymbol1);
        if (value)
            row->addControl(value, share, true);
        else
            row->addGap(share);
    }
    row->addGap(20);
    return row;
}

void XCViewXmlCreatorTOLOS::buildAnalogView(XmlNode* root) {
    const bool extended = isExtended();
    XCDriverControl* bars[CompactBarCount];
    for (int i = 0; i < CompactBarCount; ++i)
        bars[i] =
            (i == CompactBarDemandCurrent && !extended) ? nullptr : buildBarBoxFromTable(kCompactBarBoxes[i]);
    XCDriverControl* pairs[CompactPairCount];
    for (int i = 0; i < CompactPairCount; ++i) {
        const bool demand = i >= CompactPairDemandActive;
        pairs[i] = (i == CompactPairCosPhi || (demand && !extended))
                       ? nullptr
                       : buildPairBarBoxFromTable(kCompactPairBoxes[i]);
    }
    int voltageRows = 0;
    int currentRows = 0;
    XCDriverControl* voltageHarmonics =
        extended ? buildHarmonicBarBox(57, 15, 808, L"VI1", voltageRows) : nullptr;
    XCDriverControl* currentHarmonics =
        extended ? buildHarmonicBarBox(56, 15, 809, L"AI1", currentRows) : nullptr;
    XCDriverControl* digitalOutputs = buildDigitalOutputBox();
    const SheetLayout sheets[] = {{buildEnergyPage(), L"SYSTEM-var_energy.png", 181}};
    XCDriverControl* tab = buildSheets(sheets, 1);

    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent({bars[CompactBarPhaseVoltage], bars[CompactBarLineVoltage],
                                       bars[CompactBarVoltageDistortion]},
                                      false),
                    3, 0, 5});
    rows.push_back(
        {buildRowOfPresent(
             {bars[CompactBarCurrent], bars[CompactBarNeutral], bars[CompactBarCurrentDistortion]}, false),
         3, 0, 5});
    rows.push_back(
        {buildRowOfPresent({bars[CompactBarFrequency], bars[CompactBarAnalogInput]}, false), 2, 0, 5});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairActive], pairs[CompactPairCapacitive]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairInductive], pairs[CompactPairApparent]}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({pairs[CompactPairPowerFactor]}, true), 4, 0, 6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairDemandActive], pairs[CompactPairDemandApparent]}, true), 2, 0,
         6});
    rows.push_back(
        {buildRowOfPresent({pairs[CompactPairDemandCapacitive], pairs[CompactPairDemandInductive]}, true), 2,
         0, 6});
    rows.push_back({buildPaddedBox(bars[CompactBarDemandCurrent], 25, 50, 25), 4, 0, 6});
    rows.push_back({buildPaddedBox(voltageHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(currentHarmonics, kSizeSymbol0, 100, kSizeSymbol0), 15, 0, 17});
    rows.push_back({buildPaddedBox(digitalOutputs, 25, 50, 25), 0, 4, 5});
    rows.push_back({buildPaddedBox(tab, kSizeSymbol0, 100, kSizeSymbol0), 0, 14, 16});
    // The reset row: one button on the plain model, three on the EXTENDED
    // one (25, 25 and 75, as the model's client lays them out).
    XCDriverLayout* resets = new XCDriverLayoutHorizontal(metrics);
    resets->addGap(kSizeSymbol0);
    if (extended) {
        resets->addControl(newResetButton(), 25, true);
        resets->addControl(newResetButton(), 25, true);
    }
    resets->addControl(newResetButton(), 75, true);
    resets->addGap(25);
    writeAnalogRows(root, rows, resets);
}
