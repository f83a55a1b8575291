#include "views/meters/XCViewXmlCreatorVONOD.h"

#include <cwchar>

#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const wchar_t* const kVonodPhaseTexts[4] = {L"L1", L"L2", L"L3", L"III"};

const int kVonodOrders[5] = {1, 3, 5, 7, 9};

// The analog input is fitted to the VONODMAX variants only.
bool vonodHasAnalogInput(const XCWString& type) {
    const wchar_t* t = type.data() ? type.data() : L"";
    return std::wcscmp(t, L"VONODMAX") == 0 || std::wcscmp(t, L"VONODMAX2S") == 0 ||
           std::wcscmp(t, L"VONODMAX3S") == 0;
}

} // namespace

XCViewXmlCreatorVONOD::XCViewXmlCreatorVONOD(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m), m_singlePhase(true), m_secondGeneration(false), m_extended(false) {
    if (auto* vonod = dynamic_cast<XCDriverTCPDeviceVONOD*>(d)) {
        m_singlePhase = vonod->isSinglePhase();
        m_secondGeneration = vonod->getRegisterMap() > 1;
        m_extended = vonod->isExtended();
    }
    if (d)
        m_typeName = XCWString(d->getType());
}

int XCViewXmlCreatorVONOD::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorVONOD::setGroup(SVariableData& group, int captionId, int magnitude, int kind,
                                     const wchar_t* limitCode, int limitFlags, bool total) const {
    group.clearTexts();
    group.addCaptionId(captionId);
    group.magnitude = magnitude;
    group.kind = kind;
    group.firstIndex = 0;
    group.lastIndex = lastIndex();
    group.limits.code = limitCode;
    group.limits.flags = limitFlags;
    group.limits.threePhaseTotal = total;
    group.padFrequencyColumns = true;
    // The unit follows the captions as the one text " (unit)".
    group.unitCaption = UnitJoined;
}

XCDriverControl* XCViewXmlCreatorVONOD::boxOfRows(int captionId, std::vector<XCDriverLayout*>& rows) {
    if (rows.empty())
        return nullptr;
    return buildLayoutsBox(textId(captionId).data(), rows, false, -1, true);
}

// ------------------------------------------------------------------- TEXT

void XCViewXmlCreatorVONOD::buildTextView(XmlNode* root) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addOwnedLayout(buildTextContent(), 100);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal page(metrics);
    page.addOwnedLayout(column, 100);
    page.writeXml(root);
}

XCDriverLayout* XCViewXmlCreatorVONOD::buildTextContent() {
    struct Place {
        XCDriverControl* box;
        int weight;
    };
    const Place left[] = {{buildVoltageBox(), m_extended ? 3 : 2},
                          {buildCurrentBox(), m_extended ? 2 : 1},
                          {buildAnalogInputBox(), 1},
                          {buildEnergyBox(), 3},
                          {buildAngleBox(), 1}};
    const Place right[] = {{buildPowerBox(), 6}, {buildHarmonicsBox(true), 5}, {buildHarmonicsBox(false), 5}};
    const int phases = lastIndex() + 1;
    auto column = [&](const Place* places, int count) -> XCDriverLayout* {
        std::vector<XCDriverControl*> boxes;
        std::vector<int> weights;
        for (int i = 0; i < count; ++i)
            if (places[i].box) {
                boxes.push_back(places[i].box);
                weights.push_back(places[i].weight);
            }
        if (boxes.empty())
            return nullptr;
        XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
        layout->addControl(buildPhaseHeaderBox(kVonodPhaseTexts, phases, 36, m_singlePhase ? 64 : 16),
                           kSizeSymbol1, true);
        layout->addOwnedLayout(buildWeightedColumn(boxes, weights, kSizeSymbol0), 100);
        return layout;
    };
    XCDriverLayout* leftColumn = column(left, 5);
    XCDriverLayout* rightColumn = column(right, 3);
    XCDriverLayout* content = new XCDriverLayoutHorizontal(metrics);
    if (leftColumn && rightColumn) {
        content->addGap(kSizeSymbol0);
        content->addOwnedLayout(leftColumn, 50);
        content->addGap(kSizeSymbol0);
        content->addOwnedLayout(rightColumn, 50);
        content->addGap(kSizeSymbol0);
    } else if (leftColumn || rightColumn) {
        content->addGap(kSizeSymbol0);
        content->addOwnedLayout(leftColumn ? leftColumn : rightColumn, 100);
        content->addGap(kSizeSymbol0);
    } else {
        content->addGap(100);
    }
    return content;
}

XCDriverControl* XCViewXmlCreatorVONOD::buildVoltageBox() {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    setGroup(group, 123, 0, 0, L"VPN", 6, false);
    if (XCDriverLayout* row = buildVariableRow(group))
        rows.push_back(row);
    // The frequency has one column per phase like the others.
    setGroup(group, 135, 4, 0, L"HZ", 6, false);
    group.padFrequencyColumns = false;
    if (XCDriverLayout* row = buildVariableRow(group))
        rows.push_back(row);
    if (m_extended) {
        setGroup(group, 125, 3, 0, L"DV", 2, false);
        if (XCDriverLayout* row = buildVariableRow(group))
            rows.push_back(row);
    }
    return boxOfRows(24560, rows);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildCurrentBox() {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    setGroup(group, 24510, 5, 0, L"A", 2, false);
    if (XCDriverLayout* row = buildVariableRow(group))
        rows.push_back(row);
    if (m_extended) {
        setGroup(group, 127, 8, 0, L"DA", 2, false);
        if (XCDriverLayout* row = buildVariableRow(group))
            rows.push_back(row);
    }
    return boxOfRows(24510, rows);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildAnalogInputBox() {
    if (!vonodHasAnalogInput(m_typeName))
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    setGroup(group, 625, 52, 0, L"AI", 2, false);
    group.firstIndex = -1;
    if (XCDriverLayout* row = buildVariableValueRow(group))
        rows.push_back(row);
    return boxOfRows(625, rows);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildEnergyBox() {
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    const int energies[3][2] = {{129, 34}, {130, 38}, {131, 44}};
    for (const auto& energy : energies) {
        setGroup(group, energy[0], energy[1], -1, L"", -1, false);
        if (XCDriverLayout* row = buildVariableRow(group))
            rows.push_back(row);
    }
    // One energy alone is not worth its box.
    if (rows.size() < 2) {
        for (XCDriverLayout* row : rows)
            delete row;
        rows.clear();
    }
    return boxOfRows(181, rows);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildPowerBox() {
    struct Power {
        int captionId;
        int magnitude;
        const wchar_t* limitCode;
        int limitFlags;
        bool total;
    };
    const Power powers[] = {{129, 9, L"AP", 2, true},
                            {130, 11, L"CP", 2, true},
                            {131, 13, L"IP", 2, true},
                            {132, 15, L"VA", 2, true},
                            {133, 17, L"PF", 0x20, false}};
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (const Power& p : powers) {
        setGroup(group, p.captionId, p.magnitude, 0, p.limitCode, p.limitFlags, p.total);
        if (XCDriverLayout* row = buildVariableRow(group))
            rows.push_back(row);
    }
    return boxOfRows(24534, rows);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildAngleBox() {
    if (!m_secondGeneration)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    setGroup(group, 758, 384, 0, L"DI", 2, false);
    if (XCDriverLayout* row = buildVariableRow(group))
        rows.push_back(row);
    return boxOfRows(758, rows);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildHarmonicsBox(bool voltage) {
    if (!m_extended)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    for (int order : kVonodOrders)
        if (XCDriverLayout* row = buildHarmonicRow(order, voltage))
            rows.push_back(row);
    return boxOfRows(voltage ? 808 : 809, rows);
}

XCDriverLayout* XCViewXmlCreatorVONOD::buildHarmonicRow(int order, bool voltage) {
    SVariableData group;
    // Each order is limited under its own key ("ARM3V", "ARM5A", ...).
    wchar_t limitCode[16];
    std::swprintf(limitCode, sizeof(limitCode) / sizeof(limitCode[0]), voltage ? L"ARM%dV" : L"ARM%dA",
                  order);
    setGroup(group, 816, voltage ? 57 : 56, order, limitCode, 2, false);
    if (order != 1) {
        group.clearTexts();
        group.addCaptionId(564, order);
    }
    // Four columns whatever the phases of the meter.
    group.lastIndex = 3;
    return buildVariableRow(group);
}

// ----------------------------------------------------------------- ANALOG

void XCViewXmlCreatorVONOD::buildAnalogView(XmlNode* root) {
    SVariableData group;
    setGroup(group, 342, 0, 0, L"VPN", 6, false);
    XCDriverControl* voltage = buildPhaseBox(group);
    setGroup(group, 24510, 5, 0, L"A", 6, false);
    XCDriverControl* current = buildPhaseBox(group);
    setGroup(group, 135, 4, 0, L"HZ", 6, false);
    XCDriverControl* frequency = buildPhaseBox(group);
    setGroup(group, 24535, 9, 0, L"AP", 2, true);
    XCDriverControl* active = buildPhaseBarBox(group);
    setGroup(group, 344, 11, 0, L"CP", 2, true);
    XCDriverControl* capacitive = buildPhaseBarBox(group);
    setGroup(group, 345, 13, 0, L"IP", 2, true);
    XCDriverControl* inductive = buildPhaseBarBox(group);
    setGroup(group, 241, 15, 0, L"VA", 2, true);
    XCDriverControl* apparent = buildPhaseBarBox(group);
    setGroup(group, 133, 17, 0, L"PF", 0x20, false);
    XCDriverControl* factor = buildPhaseBarBox(group);
    XCDriverControl* activeEnergy = buildPhaseEnergyBox(34);
    XCDriverControl* capacitiveEnergy = buildPhaseEnergyBox(38);
    XCDriverControl* inductiveEnergy = buildPhaseEnergyBox(44);

    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent({voltage, current, frequency}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({active, capacitive}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({inductive, factor}, true), 4, 0, 6});
    XCDriverLayout* apparentRow = nullptr;
    if (apparent) {
        apparentRow = new XCDriverLayoutHorizontal(metrics);
        apparentRow->addGap(kSizeSymbol0);
        apparentRow->addGap(25);
        apparentRow->addControl(apparent, 50, true);
        apparentRow->addGap(25);
        apparentRow->addGap(kSizeSymbol0);
    }
    rows.push_back({apparentRow, 2, 0, 4});
    rows.push_back({buildRowOfPresent({activeEnergy, capacitiveEnergy, inductiveEnergy}, false), 0, 4, 5});
    writeAnalogRows(root, rows, nullptr);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildPhaseBarBox(SVariableData& group) {
    const int type = group.limits.flags == 0x20 ? 32 : 0;
    std::vector<XCDriverControl*> bars;
    std::vector<XCDriverLayout*> rows;
    XCWString unit;
    for (int i = group.firstIndex; i <= group.lastIndex; ++i) {
        XCWString own;
        XCDriverControl* widget = newBarWidget(variableId(mnemonic(group.magnitude, 0, i)), type, &own);
        if (!widget) {
            if (i == 3)
                group.limits.threePhaseTotal = false;
            continue;
        }
        auto* bar = static_cast<XCDriverControlBar*>(widget);
        bar->orientation = 2;
        bar->margin = 5;
        bar->height = -3;
        bar->width = -4;
        bar->addText(kVonodPhaseTexts[i]);
        if (bars.empty())
            unit = own;
        bars.push_back(bar);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(bar, 100, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    if (group.lastIndex != 3)
        group.limits.threePhaseTotal = false;
    applyVariableLimits(bars, group.limits, XCWString());
    const int n = static_cast<int>(rows.size());
    const int share = 100 / n;
    const int rest = 100 - n * share;
    const int lead = rest / 2;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    if (lead != 0)
        layout->addGap(lead);
    for (XCDriverLayout* row : rows) {
        layout->addGap(kSizeSymbol1);
        layout->addOwnedLayout(row, share);
    }
    layout->addGap(kSizeSymbol1);
    if (rest != lead)
        layout->addGap(rest - lead);
    return newCaptionedBox(group, unit, layout);
}

XCDriverControl* XCViewXmlCreatorVONOD::buildPhaseEnergyBox(int magnitude) {
    XCDriverLayout* rows[4] = {nullptr, nullptr, nullptr, nullptr};
    XCWString unit;
    bool any = false;
    for (int i = 0; i <= lastIndex(); ++i) {
        XCWString own;
        XCDriverControl* value = newValueWidget(variableId(mnemonic(magnitude, -1, i)), 0, &own);
        if (!value)
            continue;
        if (!any)
            unit = own;
        any = true;
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(kVonodPhaseTexts[i]);
        setCaptionFont(*label);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(value, 50, true);
        row->addGap(kSizeSymbol0);
        rows[i] = row;
    }
    if (!any)
        return nullptr;
    const int gap = m_singlePhase ? 50 : 20;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addGap(gap);
    for (int i = 0; i <= lastIndex(); ++i) {
        if (i > 0)
            layout->addGap(gap);
        if (rows[i])
            layout->addOwnedLayout(rows[i], kSizeSymbol1);
        else
            layout->addGap(kSizeSymbol1);
    }
    layout->addGap(gap);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(magnitude == 34 ? 24502 : magnitude == 38 ? 520 : 521).data());
    box->addText(L" (");
    box->addText(unit.data());
    box->addText(L")");
    box->layout = layout;
    return box;
}
