/*
 * Builds the XML view of a capacitor-bank regulator. createXml delegates to createModelXml, and
 * the overrides here supply the status images, the tabbed text view and the analog view. Pages
 * grow from the inside out: a variable id becomes a widget, widgets form rows, rows form columns,
 * and these go into boxes and sheets, with addOwnedLayout passing ownership outwards. A missing
 * variable makes a builder return null or leaves a gap of the same share, so the other parts keep
 * their positions. The indicators take their images from the shared support object.
 */
#include "views/filters/XCViewXmlCreatorVEBOX.h"

#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlNode.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSupportVariablesRegulator.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlResetMaxMin.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView V;

const V::RowLayout kVeboxVoltageRows[] = {
    {123, V::CaptionFixed, 0, V::MeasurePage, 0, 3, L"VPN", 6, false, false},
    {124, V::CaptionFixed, 1, V::MeasurePage, 0, 3, L"VPP", 6, false, false},
    {125, V::CaptionFixed, 3, V::MeasurePage, 0, 3, L"DV", 2, false, false},
    {135, V::CaptionFixed, 4, V::MeasurePage, 3, 3, L"HZ", 6, false, false},
};
const V::RowLayout kVeboxCurrentRows[] = {
    {24510, V::CaptionFixed, 5, V::MeasurePage, 3, 3, L"A", 2, false, false},
    {127, V::CaptionFixed, 8, V::MeasurePage, 3, 3, L"DA", 2, false, false},
    {574, V::CaptionFixed, 7, V::MeasurePage, 3, 3, L"AEL", 2, false, false},
};
// The consumed powers; the generated ones are the next magnitudes.
const V::RowLayout kVeboxPowerRows[2][6] = {
    {
        {129, V::CaptionFixed, 9, V::MeasurePage, 3, 3, L"AP", 2, true, false},
        {130, V::CaptionFixed, 11, V::MeasurePage, 3, 3, L"CP", 2, true, false},
        {131, V::CaptionFixed, 13, V::MeasurePage, 3, 3, L"IP", 2, true, false},
        {132, V::CaptionFixed, 15, V::MeasurePage, 3, 3, L"VA", 2, true, false},
        {133, V::CaptionFixed, 17, V::MeasurePage, 3, 3, L"PF", 32, true, false},
        {32961, V::CaptionFixed, 19, V::MeasurePage, 3, 3, L"COS", 32, true, false},
    },
    {
        {129, V::CaptionFixed, 10, V::MeasurePage, 3, 3, L"AP", 2, true, false},
        {130, V::CaptionFixed, 12, V::MeasurePage, 3, 3, L"CP", 2, true, false},
        {131, V::CaptionFixed, 14, V::MeasurePage, 3, 3, L"IP", 2, true, false},
        {132, V::CaptionFixed, 16, V::MeasurePage, 3, 3, L"VA", 2, true, false},
        {133, V::CaptionFixed, 18, V::MeasurePage, 3, 3, L"PF", 32, true, false},
        {32961, V::CaptionFixed, 20, V::MeasurePage, 3, 3, L"COS", 32, true, false},
    },
};
// The analog input: one value row of "AII", "AIMX" or "AIMN".
const V::RowLayout kVeboxAnalogInputRows[] = {
    {32750, V::CaptionFixed, 52, V::MeasurePage, -1, -1, L"AI", 6, false, true},
};

// The last number of a box is the row count of its table, kept by hand: 4, 3, 6, 6 and 1. A count
// above the real length would read past the array, a smaller one would drop the last rows.
const V::BoxLayout kVeboxVoltageBox = {24560, V::PageAll, kVeboxVoltageRows, 4};
const V::BoxLayout kVeboxCurrentBox = {24510, V::PageAll, kVeboxCurrentRows, 3};
const V::BoxLayout kVeboxPowerBoxes[2] = {{32269, V::PageAll, kVeboxPowerRows[0], 6},
                                          {32268, V::PageAll, kVeboxPowerRows[1], 6}};
const V::BoxLayout kVeboxAnalogInputBox = {32750, V::PageAll, kVeboxAnalogInputRows, 1};

// The groups of the ANALOG form, by their number (1 to 20).
const V::BarBoxLayout kVeboxBarGroups[20] = {
    {342, 0, 0, 2, L"VPN", 6, false, nullptr, false},     {343, 1, 0, 3, L"VPP", 6, false, nullptr, false},
    {24510, 5, 3, 3, L"A", 6, false, nullptr, false},     {346, 3, 3, 3, L"DV", 2, false, nullptr, false},
    {347, 8, 3, 3, L"DA", 2, false, nullptr, false},      {135, 4, 3, 3, L"HZ", 6, false, L"L1", false},
    {574, 7, 3, 3, L"AEL", 6, false, L"AEL", false},      {35116, 9, 3, 3, L"AP", 2, true, nullptr, false},
    {35117, 11, 3, 3, L"CP", 2, true, nullptr, false},    {35118, 13, 3, 3, L"IP", 2, true, nullptr, false},
    {35119, 15, 3, 3, L"VA", 2, true, nullptr, false},    {35120, 17, 3, 3, L"PF", 32, false, nullptr, false},
    {35121, 19, 3, 3, L"COS", 32, false, nullptr, false}, {35122, 10, 3, 3, L"AP", 2, true, nullptr, false},
    {35123, 12, 3, 3, L"CP", 2, true, nullptr, false},    {35124, 14, 3, 3, L"IP", 2, true, nullptr, false},
    {35125, 16, 3, 3, L"VA", 2, true, nullptr, false},    {35126, 18, 3, 3, L"PF", 32, false, nullptr, false},
    {35127, 20, 3, 3, L"COS", 32, false, nullptr, false}, {32750, 52, -1, -1, L"AI", 6, false, L"  ", true},
};

// Joins stem and number without padding: NCC and 12 give NCC12, ARM and 3 give ARM3.
XCWString veboxCode(const wchar_t* stem, int n) {
    return XCWString((stem + std::to_wstring(n)).c_str());
}

// Listed in tab order. buildTextView picks the entries by index 0 to 6, so a file inserted in the
// middle shifts the icons of the sheets after it.
const wchar_t* const kVeboxSheetImages[] = {
    L"SYSTEM-var_instant.png",
    L"SYSTEM-var_maxim.png",
    L"SYSTEM-var_minim.png",
    L"SYSTEM-var_armonic_voltage.png",
    L"SYSTEM-var_armonic_current.png",
    L"SYSTEM-battery_connection.png",
    L"KOHOS.png",
};

} // namespace

XCViewXmlCreatorVEBOX::XCViewXmlCreatorVEBOX(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVEBOX(deviceIn, metricsIn, new XCSupportVariablesVEBOX()) {}

// Takes ownership of supportIn through the unique_ptr, so the caller passes a heap object and must
// not delete it. The body dereferences it unchecked, so it must not be null.
XCViewXmlCreatorVEBOX::XCViewXmlCreatorVEBOX(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn,
                                             XCSupportVariablesRegulator* supportIn)
    : XCXmlCreatorView(deviceIn, metricsIn), support(supportIn), rowHeight(fontHeightMm()) {
    support->attach(deviceIn, metricsIn);
}

// Defined here and not in the header because unique_ptr needs the complete
// XCSupportVariablesRegulator to delete it, and the header only forward-declares that class.
XCViewXmlCreatorVEBOX::~XCViewXmlCreatorVEBOX() = default;

int XCViewXmlCreatorVEBOX::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorVEBOX::writeModelPrelude(XmlNode* root) {
    support->writeStatusImages(root);
}

// A device of another class makes the cast null and gets 6 relays, the same as a VEBOX whose flag
// is 0.
int XCViewXmlCreatorVEBOX::relayCount() const {
    const XCDriverDeviceVEBOX* vebox = dynamic_cast<const XCDriverDeviceVEBOX*>(device);
    return vebox && vebox->getStepsFlag() != 0 ? 12 : 6;
}

XCWString XCViewXmlCreatorVEBOX::languageCaption(int textId, int n) {
    XCWString format;
    getLanguageString(textId, format);
    XCWString caption = XCSafeFormat::format(format, {XCSafeFormat::Param::ofInteger(n)});
    const std::wstring text(caption.data());
    // The length counts wchar_t units: a caption of 130 is cut to its first 127, one of exactly
    // 127 passes unchanged.
    return text.size() > 127 ? XCWString(text.substr(0, 127).c_str()) : caption;
}

XCDriverControl* XCViewXmlCreatorVEBOX::newLanguageLabel(int textId, int n) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(languageCaption(textId, n).data());
    setCentredFont(*label);
    return label;
}

// Both ranges sit in one condition, so the reading picks the image: 0 gives green, 5 gives red,
// and 0.5 falls in neither range.
XCDriverControl* XCViewXmlCreatorVEBOX::newRelayIndicator(const XCWString& id) const {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    auto show = [&](double begin, double end, const XCWString& image, int tooltip) {
        XCDriverControlCondition::SDisplay* display = condition->addConditionImage(
            condition->addCondition(id.data(), begin, end), image.data(), nullptr,
            XCDriverControlFont::Center, XCDriverControlFont::Center, true, true);
        if (display)
            condition->addDisplayTooltip(display, textId(tooltip).data());
    };
    show(0, 0, support->getGreenImageId(), 32180);
    show(1, 2147483647.0, support->getRedImageId(), 32179);
    return condition;
}

XCDriverControl* XCViewXmlCreatorVEBOX::newPhaseHeader() {
    static const wchar_t* const phases[] = {L"L1", L"L2", L"L3", L"III"};
    // The widths fill the row: 36 for the leading part and 4 columns of 16 make 100. A fifth
    // column would need new widths.
    return buildPhaseHeaderBox(phases, 4, 36, 16);
}

XCDriverLayout* XCViewXmlCreatorVEBOX::buildMeasureColumn(XCDriverControl* header,
                                                          std::vector<XCDriverControl*> boxes,
                                                          std::vector<int> weights) {
    return buildHeadedColumn(header, boxes, weights, true);
}

XCDriverLayout* XCViewXmlCreatorVEBOX::buildMeasurePage(int aggregation) {
    XCDriverControl* voltage = buildBoxFromTable(kVeboxVoltageBox, aggregation);
    XCDriverControl* current = buildBoxFromTable(kVeboxCurrentBox, aggregation);
    XCDriverControl* consumed = buildBoxFromTable(kVeboxPowerBoxes[0], aggregation);
    XCDriverControl* generated = buildBoxFromTable(kVeboxPowerBoxes[1], aggregation);
    XCDriverControl* analogInput = buildBoxFromTable(kVeboxAnalogInputBox, aggregation);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(buildMeasureColumn(newPhaseHeader(), {voltage, current}, {1, 2}), 50);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(buildMeasureColumn(newPhaseHeader(), {consumed, generated, analogInput}, {3, 3, 1}),
                         50);
    page->addGap(kSizeSymbol0);
    return page;
}

// Makes the line of the odd order 2n + 1: n = 1 gives order 3, n = 6 gives 13. Returns null when
// neither value can be shown, and the page then leaves the line out.
XCDriverLayout* XCViewXmlCreatorVEBOX::buildHarmonicRow(int n, int kind) {
    const int order = 2 * n + 1;
    // buildHarmonicBarsBox uses the same pair, 57 for voltage and 56 for current. Change both
    // together, or the two views show different variables.
    const XCWString instant = variableId(mnemonic(kind == 0 ? 57 : 56, order, -1));
    XCWString maximum = instant;
    maximum += L"MX";
    XCWString unit;
    XCDriverControl* columns[2] = {newValueWidget(instant, 0, &unit), nullptr};
    XCWString maximumUnit;
    columns[1] = newValueWidget(maximum, 0, &maximumUnit);
    if (!columns[0] && !columns[1])
        return nullptr;
    // The unit comes from the instantaneous widget; when there is just the maximum, its unit is
    // used so that the caption can still show one.
    if (!columns[0])
        unit = maximumUnit;
    SVariableLimitData limits;
    limits.flags = 2;
    // The limit code is ARM, the order and a letter: order 5 gives ARM5V for voltage and ARM5A for
    // current.
    limits.code = veboxCode(L"ARM", order);
    limits.code += kind == 0 ? L"V" : L"A";
    std::vector<XCDriverControl*> widgets;
    for (XCDriverControl* column : columns)
        if (column)
            widgets.push_back(column);
    applyVariableLimits(widgets, limits, XCWString());
    XCDriverControlLabel* label = new XCDriverControlLabel();
    XCDriverControl::XCText* caption = label->addText(textId(564).data());
    if (caption)
        caption->addIntegerParam(order);
    if (!unit.isEmpty()) {
        XCWString unitCaption(L" (");
        unitCaption += unit;
        unitCaption += L")";
        label->addText(unitCaption.data());
    }
    setCaptionFont(*label);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 34, true);
    // Goes over both columns again, null ones included, so a missing value leaves a gap of 33 and
    // the other stays under its header. Caption and columns make 34 + 33 + 33 = 100.
    for (XCDriverControl* column : columns) {
        row->addGap(kSizeSymbol1);
        if (column)
            row->addControl(column, 33, true);
        else
            row->addGap(33);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorVEBOX::buildHarmonicsPage(int kind) {
    std::vector<XCDriverLayout*> rows;
    for (int n = 1; n <= 6; ++n)
        if (XCDriverLayout* row = buildHarmonicRow(n, kind))
            rows.push_back(row);
    // This array keeps both strings alive while labels points into their buffers. Taking data()
    // from the temporaries that textId returns would leave dangling pointers.
    const XCWString headers[] = {textId(32171), textId(184)};
    const wchar_t* const labels[] = {headers[0].data(), headers[1].data()};
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    // 34 and twice 33 repeat the shares of buildHarmonicRow, which keeps the headers above their
    // columns.
    column->addControl(buildPhaseHeaderBox(labels, 2, 34, 33), kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    // Without any row the box's place stays empty.
    if (XCDriverControl* box = buildLayoutsBox(textId(kind == 0 ? 808 : 809).data(), rows, false, -1, true))
        column->addControl(box, 100, true);
    else
        column->addGap(100);
    column->addGap(kSizeSymbol0);
    return withMargins(column, false);
}

XCDriverLayout* XCViewXmlCreatorVEBOX::withMargins(XCDriverLayout* inner, bool vertical) {
    // The cast gives both branches the type XCDriverLayout*; two sibling pointer types have no
    // common type for the conditional operator.
    XCDriverLayout* outer = vertical ? static_cast<XCDriverLayout*>(new XCDriverLayoutVertical(metrics))
                                     : new XCDriverLayoutHorizontal(metrics);
    outer->addGap(kSizeSymbol0);
    outer->addOwnedLayout(inner, 100);
    outer->addGap(kSizeSymbol0);
    return outer;
}

XCDriverLayout* XCViewXmlCreatorVEBOX::framedBox(XCDriverControl* box) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(box, 100, true);
    column->addGap(kSizeSymbol0);
    return column;
}

// NCC1 stands for the whole series. Without it the page is dropped before anything is allocated,
// while a later step that is missing just leaves an empty place in its row.
XCDriverLayout* XCViewXmlCreatorVEBOX::buildCapacitorStepsPage() {
    if (!variableExists(XCWString(L"NCC1")))
        return nullptr;
    XCDriverLayout* steps = new XCDriverLayoutVertical(metrics);
    // The gap shares add up to 6 + 11 × 8 + 6 = 100, and the twelve rows come on top at rowHeight.
    // Another number of steps needs other gaps.
    steps->addGap(6);
    for (int i = 1; i <= 12; ++i) {
        if (i > 1)
            steps->addGap(8);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(20);
        row->addControl(newLanguageLabel(35461, i), 30, true);
        row->addGap(kSizeSymbol1);
        if (XCDriverControl* value = newValueWidget(variableId(veboxCode(L"NCC", i)), 0, nullptr)) {
            setCentredValueFont(*value);
            row->addControl(value, 30, true);
        } else {
            row->addGap(30);
        }
        row->addGap(20);
        steps->addOwnedLayout(row, rowHeight);
    }
    steps->addGap(6);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = steps;
    return withMargins(framedBox(box), false);
}

// Puts three boxes side by side: relays, alarms, and the alarm count with the state. The codes are
// checked before the first allocation, so an early return has nothing to release. DO1 and ALARM1
// stand for their whole series.
XCDriverLayout* XCViewXmlCreatorVEBOX::buildRelaysAndAlarmsPage() {
    for (const wchar_t* code : {L"DO1", L"ALARM1", L"ALARM"})
        if (!variableExists(XCWString(code)))
            return nullptr;
    // A row of a caption and its indicator.
    auto indicatorRow = [&](int textIdOfRow, int n, const wchar_t* stem) {
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(5);
        row->addControl(newLanguageLabel(textIdOfRow, n), 70, true);
        row->addGap(5);
        row->addControl(newRelayIndicator(variableId(veboxCode(stem, n))), 15, true);
        row->addGap(5);
        return row;
    };
    // Choose edge and between so that 2 × edge + (count - 1) × between is 100. The calls below
    // give 12 + 88 for 12 relays, 10 + 90 for 6 relays and 10 + 90 for 16 alarms.
    auto column = [&](int count, int edge, int between, int textIdOfRow, const wchar_t* stem) {
        XCDriverLayout* rows = new XCDriverLayoutVertical(metrics);
        rows->addGap(edge);
        for (int n = 1; n <= count; ++n) {
            if (n > 1)
                rows->addGap(between);
            rows->addOwnedLayout(indicatorRow(textIdOfRow, n, stem), rowHeight);
        }
        rows->addGap(edge);
        return rows;
    };
    const int relays = relayCount();
    XCDriverLayout* relayColumn =
        relays == 12 ? column(12, 6, 8, 36735, L"DO") : column(6, 5, 18, 36735, L"DO");
    XCDriverLayout* alarmColumn = column(16, 5, 6, 36731, L"ALARM");

    XCDriverLayout* count = new XCDriverLayoutHorizontal(metrics);
    count->addGap(5);
    count->addControl(newLanguageLabel(36736, 1), 70, true);
    count->addGap(5);
    // ALARM without a number is a variable of its own, apart from ALARM1 to ALARM16 in the alarm
    // column.
    if (XCDriverControl* value = newValueWidget(variableId(XCWString(L"ALARM")), 0, nullptr)) {
        setCentredValueFont(*value);
        count->addControl(value, 15, true);
    } else {
        count->addGap(15);
    }
    count->addGap(5);
    XCDriverControlCondition* state = new XCDriverControlCondition();
    const XCWString stateId = variableId(XCWString(L"STATE"));
    // Begin and end are the same, so a condition matches one state, and the text ids run on from
    // 36755: state 3 shows text 36758. A reading outside 0 to 4 matches no text.
    for (int value = 0; value <= 4; ++value) {
        XCWString text;
        getLanguageString(36755 + value, text);
        state->addConditionTextFromStrings(state->addCondition(stateId.data(), value, value),
                                           std::vector<XCWString>{text}, L"MS Sans serif", 8.0,
                                           XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                           XCDriverControlFont::Center, 0, 60);
    }
    XCDriverLayout* stateRow = new XCDriverLayoutHorizontal(metrics);
    stateRow->addGap(8);
    stateRow->addControl(newLanguageLabel(36734, 2), 40, true);
    stateRow->addGap(5);
    stateRow->addControl(state, 40, true);
    stateRow->addGap(7);
    XCDriverLayout* stateColumn = new XCDriverLayoutVertical(metrics);
    stateColumn->addGap(30);
    stateColumn->addOwnedLayout(count, rowHeight);
    stateColumn->addGap(40);
    stateColumn->addOwnedLayout(stateRow, rowHeight);
    stateColumn->addGap(30);

    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    // Read with the same index as columns below; 33 + 34 + 33 make 100.
    const int shares[] = {33, 34, 33};
    XCDriverLayout* columns[] = {relayColumn, alarmColumn, stateColumn};
    for (int i = 0; i < 3; ++i) {
        XCDriverControlBox* box = new XCDriverControlBox();
        box->layout = columns[i];
        page->addOwnedLayout(framedBox(box), shares[i]);
        page->addGap(kSizeSymbol0);
    }
    return page;
}

void XCViewXmlCreatorVEBOX::buildTextView(XmlNode* root) {
    // The array order is the tab order. The capacitor and relay pages can be null here, so
    // buildSheets receives entries without a layout. The 7 passed to it must follow the length of
    // this array.
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), kVeboxSheetImages[0], 138},
        {buildMeasurePage(1), kVeboxSheetImages[1], 136},
        {buildMeasurePage(2), kVeboxSheetImages[2], 137},
        {buildHarmonicsPage(0), kVeboxSheetImages[3], 808},
        {buildHarmonicsPage(1), kVeboxSheetImages[4], 809},
        {buildCapacitorStepsPage(), kVeboxSheetImages[5], 34766},
        {buildRelaysAndAlarmsPage(), kVeboxSheetImages[6], 36754},
    };
    writeTabView(root, buildSheets(sheets, 7), newResetRow());
}

// An order gives one row of two bars, instantaneous left and maximum right. If its instantaneous
// variable cannot be read the order is skipped whole, so there are 0 to 6 rows.
XCDriverControl* XCViewXmlCreatorVEBOX::buildHarmonicBarsBox(int kind) {
    const int magnitude = kind == 0 ? 57 : 56;
    std::vector<XCDriverLayout*> rows;
    for (int order = 3; order <= 13; order += 2) {
        const XCWString instant = variableId(mnemonic(magnitude, order, -1));
        // Declared inside the loop so that an order starts with a fresh mask and display. display
        // merely points to mask, which has to stay alive while display is in use.
        SelectionTypeSet mask;
        VariableDisplay display;
        display.mask = &mask;
        if (!readVariableDisplay(instant, display))
            continue;
        // The maximum is not read on its own: its bar reuses the mask, factor and decimals of the
        // instantaneous variable.
        XCWString maximum = instant;
        maximum += L"MX";
        std::vector<XCDriverControl*> bars;
        // The cast makes both pointers const XCWString*, because a braced list in a range-for
        // needs a single element type.
        for (const XCWString* id : {&instant, static_cast<const XCWString*>(&maximum)}) {
            XCDriverControlBar* bar = new XCDriverControlBar();
            bar->orientation = 2;
            bar->barType = 0;
            setValueFont(*bar);
            bar->addText(std::to_wstring(order).c_str());
            bar->addVariable(id->data(), mask, display.factor, display.decimals, XCDriverControlFont::Top,
                             XCDriverControlFont::Center);
            bars.push_back(bar);
        }
        SVariableLimitData limits;
        limits.flags = 2;
        limits.code = veboxCode(L"ARM", order);
        limits.code += kind == 0 ? L"V" : L"A";
        applyVariableLimits(bars, limits, XCWString());
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(bars[0], 50, true);
        row->addGap(kSizeSymbol0);
        row->addControl(bars[1], 50, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    return newHarmonicBarsBox(rows, kind);
}

// Takes the rows over and empties the caller's vector, so no row ends up with two owners. An empty
// vector returns null before the division by the row count.
XCDriverControl* XCViewXmlCreatorVEBOX::newHarmonicBarsBox(std::vector<XCDriverLayout*>& rows, int kind) {
    if (rows.empty())
        return nullptr;
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    for (int id : {32171, 184}) {
        XCDriverControl* label = header->addNewControl(1, 50);
        label->addText(textId(id).data());
        setCentredFont(*label);
        header->addGap(kSizeSymbol0);
    }
    // The rows share 100 %, the first ones one more each until the
    // remainder is used.
    const int n = static_cast<int>(rows.size());
    const int q = 100 / n;
    XCDriverLayout* layout = new XCDriverLayoutVertical(metrics);
    layout->addOwnedLayout(header, kSizeSymbol1);
    // With 6 rows q is 16 and the remainder 4: rows 0 to 3 get 17, rows 4 and 5 get 16, together
    // 100. With a single row q is already 100.
    for (int j = 0; j < n; ++j) {
        layout->addGap(kSizeSymbol1);
        layout->addOwnedLayout(rows[static_cast<size_t>(j)], 100 - n * q - j > 0 ? q + 1 : q);
    }
    rows.clear();
    layout->addGap(kSizeSymbol1);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(kind == 0 ? 808 : 809).data());
    XCWString unit;
    // The unit is read from VI1 or AI1, not from the harmonic variables; if that fails, the
    // caption has no bracketed part.
    if (variableUnit(variableId(XCWString(kind == 0 ? L"VI1" : L"AI1")), unit)) {
        box->addText(L" (");
        box->addText(unit.data());
        box->addText(L")");
    }
    box->layout = layout;
    return box;
}

XCDriverLayout* XCViewXmlCreatorVEBOX::newResetRowWithText(int resetTextId) {
    XCDriverControlResetMaxMin* reset = new XCDriverControlResetMaxMin();
    reset->setDeviceAndImage(device->getName().data(), L"SYSTEM-reset.png");
    reset->addText(textId(resetTextId).data());
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(reset, 50, true);
    row->addGap(50);
    return row;
}

void XCViewXmlCreatorVEBOX::buildAnalogView(XmlNode* root) {
    // Indexed by group number, so entry 0 stays null and the table, which starts at 0, is read
    // with g - 1: group 20, the analog input, is table entry 19.
    XCDriverControl* groups[21] = {nullptr};
    for (int g = 1; g <= 20; ++g)
        groups[g] = buildBarBoxFromTable(kVeboxBarGroups[g - 1]);
    // A group without variables keeps its place empty.
    auto row = [&](std::vector<XCDriverControl*> boxes) { return buildRowOfUpToThree(boxes, false); };
    auto wrapped = [&](XCDriverControl* box) { return buildPaddedBox(box, kSizeSymbol0, 100, kSizeSymbol0); };
    // The groups are not in number order: the first row holds 1, 2 and 4, the second 3 and 5.
    // Without group 20 the third row is built from group 6 alone and keeps no empty place; without
    // group 7 the fourth row is null.
    std::vector<AnalogRow> rows = {
        {row({groups[1], groups[2], groups[4]}), 3, 0, 5},
        {row({groups[3], groups[5]}), 3, 0, 5},
        {groups[20] ? row({groups[6], groups[20]}) : row({groups[6]}), 3, 0, 5},
        {groups[7] ? row({groups[7]}) : nullptr, 3, 0, 5},
        {row({groups[8], groups[9], groups[10]}), 4, 0, 6},
        {row({groups[11], groups[12], groups[13]}), 4, 0, 6},
        {row({groups[14], groups[15], groups[16]}), 4, 0, 6},
        {row({groups[17], groups[18], groups[19]}), 4, 0, 6},
        {wrapped(buildHarmonicBarsBox(0)), 6, 0, 8},
        {wrapped(buildHarmonicBarsBox(1)), 6, 0, 8},
    };
    writeAnalogRows(root, rows, newResetRowWithText(32252));
}
