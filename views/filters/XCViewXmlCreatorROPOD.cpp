/*
 * Builds the TEXT and ANALOG screens of a capacitor-bank regulator from constant tables and a few
 * hand-made boxes. The constructor fixes the measuring connection and the number of steps, and the
 * page builders read both later. For TEXT, values go into rows, rows into boxes and boxes into six
 * pages, which are handed to the tab writer; for ANALOG, bar boxes are grouped into rows. Many
 * variable names are put together from a stem, a number and sometimes a suffix, so the numbering
 * of steps, orders and alarms must match the driver's variables.
 */
#include "views/filters/XCViewXmlCreatorROPOD.h"

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlNode.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSupportVariablesRegulator.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView V;

// The phase-voltage row first: left out without phase voltages.
const V::RowLayout kRopodVoltageRows[] = {
    {123, V::CaptionFixed, 0, V::MeasurePage, 0, 3, L"VPN", 6, false, false},
    {124, V::CaptionFixed, 1, V::MeasurePage, 0, 3, L"VPP", 6, false, false},
    {125, V::CaptionFixed, 3, V::MeasurePage, 0, 3, L"DV", 2, false, false},
    {135, V::CaptionFixed, 4, V::MeasurePage, 3, 3, L"HZ", 2, false, false},
};
// The pair after MeasurePage is the range of phase indexes a row covers: 0 to 3 for the three
// phases and the total, 3 to 3 for a quantity with a single value. The number before it picks the
// variable and need not rise from row to row.
const V::RowLayout kRopodCurrentRows[] = {
    {24510, V::CaptionFixed, 5, V::MeasurePage, 0, 3, L"A", 2, false, false},
    {169, V::CaptionFixed, 6, V::MeasurePage, 0, 3, L"AN", 2, false, false},
    {127, V::CaptionFixed, 8, V::MeasurePage, 0, 3, L"DA", 2, false, false},
    {574, V::CaptionFixed, 7, V::MeasurePage, 3, 3, L"AEL", 2, false, false},
};
// [generated][total only]: the powers of every phase, or the totals alone.
#define ROPOD_POWER_ROWS(first, offset)                                                                      \
    {                                                                                                        \
        {129, V::CaptionFixed, 9 + offset, V::MeasurePage, first, 3, L"AP", 6, true, false},                 \
            {130, V::CaptionFixed, 11 + offset, V::MeasurePage, first, 3, L"CP", 6, true, false},            \
            {131, V::CaptionFixed, 13 + offset, V::MeasurePage, first, 3, L"IP", 6, true, false},            \
            {132, V::CaptionFixed, 15 + offset, V::MeasurePage, first, 3, L"VA", 6, true, false},            \
            {133, V::CaptionFixed, 17 + offset, V::MeasurePage, first, 3, L"PF", 32, false, false},          \
            {32961, V::CaptionFixed, 19 + offset, V::MeasurePage, first, 3, L"COS", 32, false, false},       \
    }
// The macro's arguments are the first phase index and the offset of the direction. Consumed powers
// take the odd numbers and generated ones the even: [0][0] starts at 9 from phase 0, while [1][1]
// starts at 9 + 1 = 10 from phase 3, the total. Both directions use the same limit codes.
const V::RowLayout kRopodPowerRows[2][2][6] = {
    {ROPOD_POWER_ROWS(0, 0), ROPOD_POWER_ROWS(3, 0)},
    {ROPOD_POWER_ROWS(0, 1), ROPOD_POWER_ROWS(3, 1)},
};
#undef ROPOD_POWER_ROWS
// The input belongs to no phase, so -1 stands where other rows give a phase range.
const V::RowLayout kRopodAnalogInputRows[] = {
    {32750, V::CaptionFixed, 52, V::MeasurePage, -1, -1, L"AI", 6, false, true},
};
// The energies: value rows of the totals, each limited by its own code.
const V::RowLayout kRopodEnergyRows[2][4] = {
    {
        {129, V::CaptionFixed, 34, V::MeasureNone, 3, 3, L"AE", -1, false, true},
        {130, V::CaptionFixed, 38, V::MeasureNone, 3, 3, L"CE", -1, false, true},
        {131, V::CaptionFixed, 44, V::MeasureNone, 3, 3, L"IE", -1, false, true},
        {132, V::CaptionFixed, 50, V::MeasureNone, 3, 3, L"VAE", -1, false, true},
    },
    {
        {129, V::CaptionFixed, 35, V::MeasureNone, 3, 3, L"NAE", -1, false, true},
        {130, V::CaptionFixed, 39, V::MeasureNone, 3, 3, L"NCE", -1, false, true},
        {131, V::CaptionFixed, 45, V::MeasureNone, 3, 3, L"NIE", -1, false, true},
        {132, V::CaptionFixed, 51, V::MeasureNone, 3, 3, L"NVAE", -1, false, true},
    },
};

// The groups of the ANALOG form, by their number (1 to 20). The analog
// input is "AII", the only analog input the regulator has.
const V::BarBoxLayout kRopodBarGroups[20] = {
    {342, 0, 0, 3, L"VPN", 6, false, nullptr, false},     {343, 1, 0, 3, L"VPP", 6, false, nullptr, false},
    {24510, 5, 0, 3, L"A", 6, false, nullptr, false},     {346, 3, 0, 2, L"DV", 6, false, nullptr, false},
    {347, 8, 0, 2, L"DA", 6, false, nullptr, false},      {135, 4, 3, 3, L"HZ", 6, false, nullptr, false},
    {574, 7, 3, 3, L"AEL", 6, false, L"AEL", false},      {35116, 9, 0, 3, L"AP", 6, false, nullptr, false},
    {35117, 11, 0, 3, L"CP", 6, false, nullptr, false},   {35118, 13, 0, 3, L"IP", 6, false, nullptr, false},
    {35119, 15, 0, 3, L"VA", 6, false, nullptr, false},   {35120, 17, 0, 3, L"PF", 32, false, nullptr, false},
    {35121, 19, 0, 3, L"COS", 32, false, nullptr, false}, {35122, 10, 0, 3, L"AP", 6, false, nullptr, false},
    {35123, 12, 0, 3, L"CP", 6, false, nullptr, false},   {35124, 14, 0, 3, L"IP", 6, false, nullptr, false},
    {35125, 16, 0, 3, L"VA", 6, false, nullptr, false},   {35126, 18, 0, 3, L"PF", 32, false, nullptr, false},
    {35127, 20, 0, 3, L"COS", 32, false, nullptr, false}, {32750, 52, -1, -1, L"AI", 6, false, L"  ", true},
};

// Caption ids in alarm order: entry i - 1 names the alarm whose variables end in i. The alarms
// page runs from 1 to 18, so the table must keep 18 entries in this order.
const int kRopodAlarmTexts[18] = {34757, 38303, 34756, 32218, 33027, 38304, 35479, 34752, 35475,
                                  32750, 38309, 38310, 32165, 38311, 34907, 38312, 38306, 38307};

// Joins a stem and a number without padding: L"CST" and 3 give CST3, L"ALARM" and 12 give ALARM12.
XCWString ropodCode(const wchar_t* stem, int n) {
    return XCWString((stem + std::to_wstring(n)).c_str());
}

// Attaches one fixed text to a condition entry, so the control shows it while the variable is in
// that entry's range. The condition control takes a list of strings; here it always holds one.
void addBoldText(XCDriverControlCondition& condition, XCDriverControlCondition::SCondition* when,
                 const XCWString& text) {
    condition.addConditionTextFromStrings(when, std::vector<XCWString>{text}, L"MS sans serif", 8.0,
                                          XCDriverControlFont::Bold, XCDriverControlFont::Center,
                                          XCDriverControlFont::Center, 0, 60);
}

} // namespace

// The support object created here goes to the base class; the alarm rows later ask it for their
// images.
XCViewXmlCreatorROPOD::XCViewXmlCreatorROPOD(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVEBOX(deviceIn, metricsIn, new XCSupportVariablesROPOD()) {
    // With a device of another type, or a null one, the cast gives null and the members keep their
    // defaults: mode 0 and 14 steps.
    if (const XCDriverDeviceROPOD* ropod = dynamic_cast<const XCDriverDeviceROPOD*>(deviceIn)) {
        measureMode = ropod->getConnectionType();
        stepCount = ropod->getStepCount();
    }
    // A count of zero or less falls back to 14. The steps box divides by this value, so it must be
    // at least 1 from here on.
    if (stepCount < 1)
        stepCount = 14;
}

XCViewXmlCreatorROPOD::~XCViewXmlCreatorROPOD() = default;

// The argument is 0 for the instantaneous page, 1 for the maximum and 2 for the minimum. It is
// passed on to the table boxes, and 0 also brings in the energies and the capacitor steps, which
// the other two pages lack.
XCDriverLayout* XCViewXmlCreatorROPOD::buildMeasurePage(int a) {
    // In mode 2 the table pointer moves past the phase-voltage row and the count drops from 4 to
    // 3. Both must change together, or the box would read beyond the end of the table.
    const BoxLayout voltageBox = {24560, PageAll, kRopodVoltageRows + (measureMode == 2 ? 1 : 0),
                                  measureMode == 2 ? 3 : 4};
    const BoxLayout currentBox = {24510, PageAll, kRopodCurrentRows, 4};
    // Any mode but 0 shows the power totals alone. Mode 1 therefore keeps all four voltage rows
    // but has no powers per phase.
    const int totals = measureMode != 0 ? 1 : 0;
    const BoxLayout consumedBox = {32269, PageAll, kRopodPowerRows[0][totals], 6};
    const BoxLayout generatedBox = {32268, PageAll, kRopodPowerRows[1][totals], 6};
    const BoxLayout analogInputBox = {32750, PageAll, kRopodAnalogInputRows, 1};
    // These five boxes are built once for either arrangement, and both branches below place all of
    // them. A box added here needs a place in both.
    XCDriverControl* voltage = buildBoxFromTable(voltageBox, a);
    XCDriverControl* current = buildBoxFromTable(currentBox, a);
    XCDriverControl* consumed = buildBoxFromTable(consumedBox, a);
    XCDriverControl* generated = buildBoxFromTable(generatedBox, a);
    XCDriverControl* analogInput = buildBoxFromTable(analogInputBox, a);
    XCDriverLayout* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addGap(kSizeSymbol0);
    // The second list gives the height shares, matched by position to the boxes in the first. On
    // the left the shares are 3, 3, 3 and 1, so the one-row analog input gets a tenth of what is
    // shared out.
    if (a == 0) {
        const BoxLayout consumedEnergy = {36570, PageAll, kRopodEnergyRows[0], 4};
        const BoxLayout generatedEnergy = {35075, PageAll, kRopodEnergyRows[1], 4};
        columns->addOwnedLayout(buildMeasureColumn(newPhaseHeader(),
                                                   {voltage, buildBoxFromTable(consumedEnergy, 0),
                                                    buildBoxFromTable(generatedEnergy, 0), analogInput},
                                                   {3, 3, 3, 1}),
                                50);
        columns->addGap(kSizeSymbol0);
        columns->addOwnedLayout(
            buildMeasureColumn(newPhaseHeader(), {current, consumed, generated}, {3, 4, 4}), 50);
    } else {
        columns->addOwnedLayout(buildMeasureColumn(newPhaseHeader(), {voltage, current}, {2, 2}), 50);
        columns->addGap(kSizeSymbol0);
        columns->addOwnedLayout(
            buildMeasureColumn(newPhaseHeader(), {consumed, generated, analogInput}, {3, 3, 1}), 50);
    }
    columns->addGap(kSizeSymbol0);
    XCDriverLayout* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    // The instantaneous page leaves 20 of its height to the steps row added below; the others give
    // everything to the columns.
    page->addOwnedLayout(columns, a == 0 ? 80 : 100);
    page->addGap(kSizeSymbol0);
    if (a == 0) {
        XCDriverLayout* steps = new XCDriverLayoutHorizontal(metrics);
        steps->addGap(kSizeSymbol0);
        steps->addControl(buildCapacitorStepsBox(), 100, true);
        steps->addGap(kSizeSymbol0);
        page->addOwnedLayout(steps, 20);
        page->addGap(kSizeSymbol0);
    }
    return page;
}

// Draws a column of four captions and then one column for each step. Both kinds of column repeat
// the same sequence of gaps and kSizeSymbol1 cells, and this alone lines the captions up with the
// values, so a row added to one must be added to the other.
XCDriverControl* XCViewXmlCreatorROPOD::buildCapacitorStepsBox() {
    XCDriverLayout* header = new XCDriverLayoutVertical(metrics);
    header->addGap(kSizeSymbol0);
    for (int id : {34519, 36732, 38313, 38306}) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(id).data());
        setCaptionFont(*label);
        header->addControl(label, kSizeSymbol1, true);
        header->addGap(kSizeSymbol0);
    }
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(header, 16);
    // The captions take 16 of the width and the steps share the other 84. With 14 steps each gets
    // 6 and the row is full; with 10 each gets 8 and the integer division leaves 4 over.
    const int share = 84 / stepCount;
    // Steps count from 1, as their variables do: step 3 reads CST3 for its state, DO3 for its
    // relay and NCC3 for its count.
    for (int i = 1; i <= stepCount; ++i) {
        if (i > 1)
            layout->addGap(kSizeSymbol0);
        XCDriverControlLabel* number = new XCDriverControlLabel();
        number->addText(std::to_wstring(i).c_str());
        number->setFont(L"MS Sans serif", 20.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                        XCDriverControlFont::Center, 0, 60);
        XCDriverControlCondition* state = new XCDriverControlCondition();
        const XCWString stateId = variableId(ropodCode(L"CST", i));
        // The four ranges cover the whole numbers from 0 up without overlapping. The last is left
        // open with the largest 32-bit integer, so a state of 5 also shows OnNc.
        addBoldText(*state, state->addCondition(stateId.data(), 0, 0), textId(35460));
        addBoldText(*state, state->addCondition(stateId.data(), 1, 1), textId(32179));
        addBoldText(*state, state->addCondition(stateId.data(), 2, 2), textId(32180));
        addBoldText(*state, state->addCondition(stateId.data(), 3, 2147483647.0), XCWString(L"OnNc"));
        XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
        column->addGap(kSizeSymbol0);
        column->addControl(number, kSizeSymbol1, true);
        column->addGap(kSizeSymbol0);
        column->addControl(newRelayIndicator(variableId(ropodCode(L"DO", i))), kSizeSymbol1, true);
        column->addGap(kSizeSymbol0);
        column->addControl(state, kSizeSymbol1, true);
        column->addGap(kSizeSymbol0);
        // A step without its count keeps its place empty.
        if (XCDriverControl* value = newValueWidget(variableId(ropodCode(L"NCC", i)), 0, nullptr)) {
            setCentredValueFont(*value);
            column->addControl(value, kSizeSymbol1, true);
        } else {
            column->addGap(kSizeSymbol1);
        }
        column->addGap(kSizeSymbol0);
        layout->addOwnedLayout(column, share);
    }
    layout->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(35481).data());
    box->layout = layout;
    return box;
}

// Builds one line of the harmonics table, with a caption and one value for each phase found. The
// index starts at 0 and the order at 1, so index 4 is order 5. It returns null when no phase has
// the variable, and the sheet then skips the line.
XCDriverLayout* XCViewXmlCreatorROPOD::buildHarmonicRow(int index, int kind, bool maximum) {
    const int order = index + 1;
    std::vector<XCDriverControl*> values;
    XCWString unit;
    for (int phase = 0; phase <= 2; ++phase) {
        // Kind 0 takes number 57, the voltage harmonics, and any other kind takes 56, the current
        // ones. The bars and the sheet header make the same choice, so the three must stay in
        // step.
        XCWString id = variableId(mnemonic(kind == 0 ? 57 : 56, order, phase));
        if (maximum)
            id += L"MX";
        XCWString valueUnit;
        XCDriverControl* value = newValueWidget(id, 0, &valueUnit);
        // A missing phase leaves no hole: the values after it move left and the widths are worked
        // out from those that remain.
        if (!value)
            continue;
        setCentredValueFont(*value);
        // The caption shows one unit for the whole row, that of the first phase found.
        if (values.empty())
            unit = valueUnit;
        values.push_back(value);
    }
    if (values.empty())
        return nullptr;
    SVariableLimitData limits;
    limits.flags = 2;
    // The code joins the order and the quantity: order 5 gives ARM5V for voltage and ARM5A for
    // current. It does not depend on the maximum flag, so instantaneous and maximum values share
    // their limits.
    limits.code = ropodCode(L"ARM", order);
    limits.code += kind == 0 ? L"V" : L"A";
    applyVariableLimits(values, limits, XCWString());
    XCDriverControlLabel* label = new XCDriverControlLabel();
    // Order 1 has a text of its own without a number. The higher orders share one text and pass
    // the order as its parameter.
    XCDriverControl::XCText* caption = label->addText(textId(order == 1 ? 816 : 564).data());
    if (caption && order > 1)
        caption->addIntegerParam(order);
    if (!unit.isEmpty()) {
        label->addText(L" (");
        label->addText(unit.data());
        label->addText(L")");
    }
    setCaptionFont(*label);
    const int n = static_cast<int>(values.size());
    // The caption counts as one more column and also takes what the division leaves over. Three
    // values give f = 25 and a caption of 25; two give f = 33 and a caption of 33 - 99 + 100 = 34,
    // so the row adds up to 100.
    const int e = n + 1;
    const int f = 100 / e;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, f - e * f + 100, true);
    for (XCDriverControl* value : values) {
        row->addGap(kSizeSymbol0);
        row->addControl(value, f, true);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorROPOD::buildHarmonicsSheet(int kind, bool maximum) {
    static const wchar_t* const phases[] = {L"L1", L"L2", L"L3"};
    std::vector<const wchar_t*> labels;
    // The header's phases are judged by order 1 alone. Its columns stand above the right values as
    // long as the other orders have the same phases.
    for (int phase = 0; phase <= 2; ++phase) {
        XCWString first = mnemonic(kind == 0 ? 57 : 56, 1, phase);
        if (maximum)
            first += L"MX";
        if (variableExists(first))
            labels.push_back(phases[phase]);
    }
    std::vector<XCDriverLayout*> rows;
    // Twenty orders are tried, and those without variables drop out, so the table closes up
    // instead of showing blank lines.
    for (int i = 0; i < 20; ++i)
        if (XCDriverLayout* row = buildHarmonicRow(i, kind, maximum))
            rows.push_back(row);
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    if (!labels.empty()) {
        const int n = static_cast<int>(labels.size());
        // Same split as in the rows below: with three phases each gets 25 and the empty corner
        // above the captions 25; with two, 33 each and 34. Changing one formula without the other
        // would shift the header against the values.
        const int c = 100 / (n + 1);
        XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
        header->addGap(kSizeSymbol0);
        header->addGap(100 - n * c);
        for (const wchar_t* text : labels) {
            header->addGap(kSizeSymbol0);
            XCDriverControl* label = header->addNewControl(1, c);
            label->addText(text);
            setCentredFont(*label);
        }
        header->addGap(kSizeSymbol0);
        column->addOwnedLayout(header, kSizeSymbol1);
        column->addGap(kSizeSymbol0);
    }
    // Without any row the box's place stays empty.
    if (XCDriverControl* box = buildLayoutsBox(textId(kind == 0 ? 808 : 809).data(), rows, false, -1, true))
        column->addControl(box, 100, true);
    else
        column->addGap(100);
    column->addGap(kSizeSymbol0);
    return withMargins(column, false);
}

// Puts the instantaneous and the maximum sheet of one quantity side by side as inner tabs. The two
// differ in the MX suffix of the variables they read.
XCDriverLayout* XCViewXmlCreatorROPOD::buildHarmonicsPage(int kind) {
    const SheetLayout sheets[] = {
        {buildHarmonicsSheet(kind, false), L"SYSTEM-var_instant.png", 138},
        {buildHarmonicsSheet(kind, true), L"SYSTEM-var_maxim.png", 136},
    };
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(buildSheets(sheets, 2), 100, true);
    row->addGap(kSizeSymbol0);
    return withMargins(row, true);
}

// Serves both the header cells, which are centred, and the alarm names, which are aligned left.
XCDriverControl* XCViewXmlCreatorROPOD::makeHeaderLabel(int id, int horizontalAlign) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(textId(id).data());
    label->setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, horizontalAlign,
                   XCDriverControlFont::Center, 0, 16);
    return label;
}

// The four captions and the empty fifth cell, 20 each, match the five cells of an alarm row; the
// blank one stands above the image. The flag changes just the fourth caption, because alarm 18
// shows a value in that column and the others show the name of an output.
XCDriverLayout* XCViewXmlCreatorROPOD::buildAlarmHeaderRow(bool second) {
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    for (int id : {303, 24557, 129, second ? 34410 : 33883}) {
        row->addControl(makeHeaderLabel(id, XCDriverControlFont::Center), 20, true);
        row->addGap(kSizeSymbol0);
    }
    row->addGap(20);
    row->addGap(kSizeSymbol0);
    return row;
}

// Takes the alarm number, 1 to 18, and reads up to three variables: for alarm 4 these are
// ALARM_ST4, ALARM4 and ALARM_OUT4. The cells are the name, the state, whether the alarm is on,
// its output and an image that sums up the first two variables.
XCDriverLayout* XCViewXmlCreatorROPOD::buildAlarmRow(int i) {
    const XCWString state = variableId(ropodCode(L"ALARM_ST", i));
    const XCWString alarm = variableId(ropodCode(L"ALARM", i));
    const XCWString output = variableId(ropodCode(L"ALARM_OUT", i));
    XCDriverControlCondition* a = new XCDriverControlCondition();
    addBoldText(*a, a->addCondition(state.data(), 0, 0), textId(36454));
    addBoldText(*a, a->addCondition(state.data(), 1, 2147483647.0), textId(38519));
    XCDriverControlCondition* b = new XCDriverControlCondition();
    addBoldText(*b, b->addCondition(alarm.data(), 0, 0), textId(32180));
    addBoldText(*b, b->addCondition(alarm.data(), 1, 2147483647.0), textId(32179));
    XCDriverControl* c = nullptr;
    // Alarms 1 to 17 choose the output's name from its number: 0, 1, 2, or 3 and above. Without
    // the variable the condition control is still made, but with no entries, so the cell exists
    // and stays empty. Only for alarm 18 can c end up null.
    if (i < 18) {
        XCDriverControlCondition* outputs = new XCDriverControlCondition();
        if (variableExists(ropodCode(L"ALARM_OUT", i))) {
            addBoldText(*outputs, outputs->addCondition(output.data(), 0, 0), textId(358));
            addBoldText(*outputs, outputs->addCondition(output.data(), 1, 1), textId(34519));
            addBoldText(*outputs, outputs->addCondition(output.data(), 2, 2), XCWString(L"D1"));
            addBoldText(*outputs, outputs->addCondition(output.data(), 3, 2147483647.0), XCWString(L"D2"));
        }
        c = outputs;
    } else if ((c = newValueWidget(output, 0, nullptr)) != nullptr) {
        setCentredValueFont(*c);
    }
    XCDriverControlCondition* d = new XCDriverControlCondition();
    // Adds an image for a range of one variable, with its tooltip. The tooltip is skipped when no
    // display entry comes back.
    auto show = [&](const XCWString& id, double begin, double end, const XCWString& image, int tooltip) {
        XCDriverControlCondition::SDisplay* display =
            d->addConditionImage(d->addCondition(id.data(), begin, end), image.data(), nullptr,
                                 XCDriverControlFont::Center, XCDriverControlFont::Center, true, true);
        if (display)
            d->addDisplayTooltip(display, textId(tooltip).data());
    };
    // These entries test two different variables and can match together: state 0 with alarm 1 fits
    // both the grayed and the red image. The grayed one is added first, ahead of the alarm's own
    // pair.
    show(state, 0, 0, support->getGrayedImageId(), 32149);
    show(alarm, 0, 0, support->getGreenImageId(), 32180);
    show(alarm, 1, 2147483647.0, support->getRedImageId(), 32179);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(makeHeaderLabel(kRopodAlarmTexts[i - 1], XCDriverControlFont::Left), 20, true);
    // The casts give the braced list a single element type; with the mixed pointer types the loop
    // would not compile.
    for (XCDriverControl* widget : {static_cast<XCDriverControl*>(a), static_cast<XCDriverControl*>(b), c,
                                    static_cast<XCDriverControl*>(d)}) {
        row->addGap(kSizeSymbol0);
        // The output of alarm 18 without its variable keeps its place.
        if (widget)
            row->addControl(widget, 20, true);
        else
            row->addGap(20);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

// Stacks the 18 rows in one block, with equal gaps of 50 above and below it.
XCDriverLayout* XCViewXmlCreatorROPOD::buildAlarmsPage() {
    XCDriverLayout* inner = new XCDriverLayoutVertical(metrics);
    inner->addGap(kSizeSymbol0);
    inner->addOwnedLayout(buildAlarmHeaderRow(false), kSizeSymbol1);
    for (int i = 1; i <= 18; ++i) {
        inner->addGap(kSizeSymbol0);
        if (i == 18) {
            // The last alarm stands under a header of its own.
            inner->addGap(static_cast<int>(0xfefffffcu));
            inner->addOwnedLayout(buildAlarmHeaderRow(true), kSizeSymbol1);
            inner->addGap(kSizeSymbol0);
        }
        inner->addOwnedLayout(buildAlarmRow(i), kSizeSymbol1);
    }
    XCDriverLayout* page = new XCDriverLayoutVertical(metrics);
    page->addGap(50);
    page->addOwnedLayout(inner, 0);
    page->addGap(50);
    return page;
}

void XCViewXmlCreatorROPOD::buildTextView(XmlNode* root) {
    // The pages are built in the order of their tabs. The number passed to buildSheets below must
    // equal the entries listed here, so a new page means changing both.
    const SheetLayout sheets[] = {
        {buildMeasurePage(0), L"SYSTEM-var_instant.png", 138},
        {buildMeasurePage(1), L"SYSTEM-var_maxim.png", 136},
        {buildMeasurePage(2), L"SYSTEM-var_minim.png", 137},
        {buildHarmonicsPage(0), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsPage(1), L"SYSTEM-var_armonic_current.png", 809},
        {buildAlarmsPage(), L"SYSTEM-var_alarm.png", 35700},
    };
    writeTabView(root, buildSheets(sheets, 6), newResetRow());
}

// Makes one bar for each order the phase has, showing the present value and its maximum together.
// Its limits come from the same ARM codes as the harmonics table.
XCDriverControl* XCViewXmlCreatorROPOD::buildHarmonicBarsBox(int kind, int phase) {
    std::vector<XCDriverLayout*> rows;
    for (int order = 1; order <= 20; ++order) {
        const XCWString instant = variableId(mnemonic(kind == 0 ? 57 : 56, order, phase));
        SelectionTypeSet mask;
        VariableDisplay display;
        display.mask = &mask;
        // The instantaneous variable decides whether the order appears at all. Its mask, factor
        // and decimals are also used for the maximum, so both are shown on the same scale; the
        // maximum is not looked up separately.
        if (!readVariableDisplay(instant, display))
            continue;
        XCWString maximum = instant;
        maximum += L"MX";
        XCDriverControlBar* bar = new XCDriverControlBar();
        bar->orientation = 2;
        bar->barType = 0;
        setValueFont(*bar);
        // The bar shows its own order (the first one by its name).
        if (order == 1) {
            XCWString name;
            getLanguageString(816, name);
            // The name is cut to its first 49 characters; a shorter one passes unchanged.
            const std::wstring text(name.data());
            bar->addText(text.substr(0, 49).c_str());
        } else {
            bar->addText(std::to_wstring(order).c_str());
        }
        bar->addVariable(instant.data(), mask, display.factor, display.decimals, XCDriverControlFont::Top,
                         XCDriverControlFont::Center);
        bar->addVariable(maximum.data(), mask, display.factor, display.decimals, XCDriverControlFont::Bottom,
                         XCDriverControlFont::Right);
        SVariableLimitData limits;
        limits.flags = 2;
        limits.code = ropodCode(L"ARM", order);
        limits.code += kind == 0 ? L"V" : L"A";
        // The limits are applied to a list of controls, so the single bar is wrapped in one.
        std::vector<XCDriverControl*> bars{bar};
        applyVariableLimits(bars, limits, XCWString());
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(bar, 100, true);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    return newHarmonicBarsBox(rows, kind);
}

void XCViewXmlCreatorROPOD::buildAnalogView(XmlNode* root) {
    // Slot 0 stays null so that the index is the group's own number: groups[20] comes from entry
    // 19 of the table. Groups 8 to 13 are the consumed powers and 14 to 19 the generated ones,
    // whatever the measuring mode.
    XCDriverControl* groups[21] = {nullptr};
    for (int g = 1; g <= 20; ++g)
        groups[g] = buildBarBoxFromTable(kRopodBarGroups[g - 1]);
    auto row = [&](std::vector<XCDriverControl*> boxes) { return buildRowOfUpToThree(boxes, false); };
    // One row for a quantity, made of the harmonic boxes of the three phases; the box of a phase
    // without harmonics may be null.
    auto phases = [&](int kind) {
        return buildRowOfPresent(
            {buildHarmonicBarsBox(kind, 0), buildHarmonicBarsBox(kind, 1), buildHarmonicBarsBox(kind, 2)},
            false);
    };
    // Rows appear on screen in this order. Group 20, the analog input, joins the frequency only
    // when its box exists, and group 7 has a row to itself, which is null without it.
    std::vector<AnalogRow> rows = {
        {row({groups[1], groups[2], groups[4]}), 3, 0, 5},
        {row({groups[3], groups[5]}), 3, 0, 5},
        {groups[20] ? row({groups[6], groups[20]}) : row({groups[6]}), 3, 0, 5},
        {groups[7] ? row({groups[7]}) : nullptr, 3, 0, 5},
        {row({groups[8], groups[9], groups[10]}), 4, 0, 6},
        {row({groups[11], groups[12], groups[13]}), 4, 0, 6},
        {row({groups[14], groups[15], groups[16]}), 4, 0, 6},
        {row({groups[17], groups[18], groups[19]}), 4, 0, 6},
        {phases(0), 15, 0, 17},
        {phases(1), 15, 0, 17},
    };
    writeAnalogRows(root, rows, newResetRowWithText(32252));
}
