/*
 * Builds the SUKUS page: phase values on the left, energies on the right with the counters or the
 * tariff input below them, and a row of force buttons underneath. The phase and energy boxes come
 * from static tables that the base class reads through two form structures. Counters and tariff
 * input are looked up by numbered names through boundIndexed, so what the device offers decides
 * which rows exist. buildBody then shares out the space according to which boxes are null.
 */
#include "views/meters/XCViewXmlCreatorSUKUS.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/LanguageTable.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Holds only the address of the row table, which is why it can stand before the table's
// definition. The energy form works the same way.
const XCViewXmlCreatorMeter::PhaseBoxForm kSukusPhaseForm = {
    XCViewXmlCreatorSUKUS::kPhaseRows, true, true, {35495, 0, 0}};
const XCViewXmlCreatorMeter::EnergyBoxForm kSukusEnergyForm = {XCViewXmlCreatorSUKUS::kEnergyRows, true, 0};

// A null type counts as no match; the test comes first because wcscmp must not be given a null
// pointer.
bool sukusIsRital(const XCDriver* driver) {
    const wchar_t* type = driver->getType();
    return type != nullptr && (std::wcscmp(type, L"RITAL") == 0 || std::wcscmp(type, L"RITALTCP") == 0);
}

} // namespace

// The second number is the direction, 0 for (+) and 1 for (-), so a family such as 7 appears twice
// while voltage and current appear once. The table is passed on without a length, so the row with
// -1 has to stay at the end.
const XCViewXmlCreatorMeter::PhaseRow XCViewXmlCreatorSUKUS::kPhaseRows[] = {
    {1, 0, {342, 0, 0}, nullptr, L"VPN", 6, false},     {4, 0, {24510, 0, 0}, nullptr, L"A", 2, false},
    {7, 0, {24535, 0, 0}, L" (+)", L"AP", 2, true},     {12, 0, {344, 0, 0}, L" (+)", L"CP", 2, true},
    {11, 0, {345, 0, 0}, L" (+)", L"IP", 2, true},      {13, 0, {241, 0, 0}, L" (+)", L"VA", 2, true},
    {15, 0, {32961, 0, 0}, L" (+)", L"COS", 32, false}, {7, 1, {24535, 0, 0}, L" (-)", L"NAP", 2, true},
    {12, 1, {344, 0, 0}, L" (-)", L"NCP", 2, true},     {11, 1, {345, 0, 0}, L" (-)", L"NIP", 2, true},
    {13, 1, {241, 0, 0}, L" (-)", L"NVA", 2, true},     {15, 1, {32961, 0, 0}, L" (-)", L"NCOS", 32, false},
    {-1, 0, {0, 0, 0}, nullptr, nullptr, 0, false},
};

// The rows 30 and 31 have -1 in the second field although they are real entries, so only the first
// field can mark the end of the table.
const XCViewXmlCreatorMeter::EnergyRow XCViewXmlCreatorSUKUS::kEnergyRows[] = {
    {20, 25, 4, 0, 566, L" (+)"},   {22, 27, 4, 0, 567, L" (+)"},   {21, 26, 4, 0, 568, L" (+)"},
    {20, 25, 4, 1, 566, L" (-)"},   {22, 27, 4, 1, 567, L" (-)"},   {21, 26, 4, 1, 568, L" (-)"},
    {30, -1, 0, 0, 25010, nullptr}, {31, -1, 0, 0, 38133, nullptr}, {-1, -1, 0, 0, 0, nullptr},
};

// The shares 30, 30 and 40 fill the row. RESET sends 1, whereas the other two send 0.
const XCViewXmlCreatorMeter::ForceButton XCViewXmlCreatorSUKUS::kButtons[3] = {
    {38734, L"RKGCO2", 0.0, false, 0, false, 30},
    {38733, L"RCOST", 0.0, false, 0, false, 30},
    {34609, L"RESET", 1.0, true, 33881, false, 40},
};

XCViewXmlCreatorSUKUS::XCViewXmlCreatorSUKUS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled) {}

XCWString XCViewXmlCreatorSUKUS::tariffSheetCaption(int tariff) {
    return formatLanguageText(622, tariff, 15);
}

void XCViewXmlCreatorSUKUS::buildBody(XmlNode* root, bool analog) {
    XCDriverControl* phases = buildPhaseValuesBox(analog);
    XCDriverControl* energies = buildEnergyTabs(analog);
    XCDriverControl* counters = buildCountersBox(1, 2);
    XCDriverControl* input = buildTariffInputBox(1, 1);
    // The counters win over the input.
    if (counters && input) {
        delete input;
        input = nullptr;
    }
    XCDriverControl* lower = counters ? counters : input;

    XCDriverLayout* right = new XCDriverLayoutVertical(metrics);
    // With both boxes the shares are 70 and 30; a single one takes the full height. With neither,
    // the column stays empty but is still added below.
    if (energies && lower) {
        right->addControl(energies, 70, true);
        right->addGap(kSizeSymbol0);
        right->addControl(lower, 30, true);
    } else if (energies || lower) {
        right->addControl(energies ? energies : lower, 100, true);
    }

    XCDriverLayout* main = new XCDriverLayoutHorizontal(metrics);
    main->addGap(kSizeSymbol0);
    // The shares make 100 either way: 55 and 45 with phase values, or 20, 60 and 20 to centre the
    // right column without them.
    if (phases) {
        main->addControl(phases, 55, true);
        main->addGap(kSizeSymbol0);
        main->addOwnedLayout(right, 45);
    } else {
        main->addGap(20);
        main->addOwnedLayout(right, 60);
        main->addGap(20);
    }
    main->addGap(kSizeSymbol0);

    writeStandardPage(root, main, buildForceButtonsRow(kButtons, 3));
}

XCDriverControl* XCViewXmlCreatorSUKUS::buildPhaseValuesBox(bool analog) {
    // The class name is needed because this method hides the inherited one of the same name. RITAL
    // and RITALTCP devices pass 9, all others pass 15.
    return XCViewXmlCreatorMeter::buildPhaseValuesBox(kSukusPhaseForm, 1, sukusIsRital(device) ? 9 : 15,
                                                      analog);
}

XCDriverControl* XCViewXmlCreatorSUKUS::buildEnergyTabs(bool analog) {
    XCDriverControl* boxes[3];
    for (int t = 0; t < 3; ++t)
        boxes[t] = buildEnergyBox(kSukusEnergyForm, t, analog);
    // The box for tariff 1 decides whether tabs are used. Without it the box for tariff 2 is
    // deleted, even if it was built, and box 0 is returned alone with its own caption, or null if
    // there is none.
    if (!boxes[1]) {
        delete boxes[2];
        if (boxes[0])
            boxes[0]->addText(textId(181).data());
        return boxes[0];
    }
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (int t = 0; t < 3; ++t) {
        // Box 1 exists at this point, but box 0 or box 2 may still be missing and then gets no
        // sheet.
        if (!boxes[t])
            continue;
        XCDriverLayout* sheetLayout = new XCDriverLayoutVertical(metrics);
        sheetLayout->addControl(boxes[t], 100, true);
        XCDriverControlTab::Sheet* sheet = tab->addSheet(sheetLayout, nullptr);
        // Sheet 0 reuses the caption of the whole box; sheets 1 and 2 are named by their tariff
        // number.
        tab->addSheetText(sheet, t == 0 ? textId(181).data() : tariffSheetCaption(t).data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(tab, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(column, 100);
    row->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = row;
    box->addText(textId(181).data());
    setCaptionFont(*box);
    return box;
}

// Joins prefix and number, so "C" and 2 give C2, and succeeds only if that variable binds and its
// driver has it enabled. The reference is filled in before the test, so it is set even when the
// result is false.
bool XCViewXmlCreatorSUKUS::boundIndexed(const wchar_t* prefix, int index, XCWString& reference) {
    XCWString name(prefix);
    name += XCWString(std::to_wstring(index).c_str());
    reference = variableId(name);
    XCDriverVariable variable;
    variable.setReference(reference);
    // The order matters: the driver and the handle are asked for only after bind has succeeded.
    return variable.bind() && variable.getDriver()->isVariableEnabledByHandle(variable.getHandle());
}

XCDriverControl* XCViewXmlCreatorSUKUS::buildCountersBox(int first, int count) {
    std::vector<XCDriverLayout*> rows;
    for (int i = first; i < first + count; ++i) {
        XCWString reference;
        XCWString unit;
        if (!boundIndexed(L"C", i, reference))
            continue;
        XCDriverControl* value = newValueWidget(reference, 0, &unit);
        if (!value)
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol1);
        // The caption depends on the number, not on the rows already present: C1 gets 32943 and C2
        // gets 32944, even when C1 is missing.
        row->addControl(newRowLabel(getLanguageString(i == first ? 32943 : 32944), nullptr, unit), 55, true);
        row->addGap(kSizeSymbol1);
        row->addControl(value, 45, true);
        row->addGap(kSizeSymbol1);
        rows.push_back(row);
    }
    return buildSpreadRowsBox(34541, rows);
}

XCDriverControl* XCViewXmlCreatorSUKUS::buildTariffInputBox(int first, int count) {
    std::vector<XCDriverLayout*> rows;
    const XCWString tariffText = getLanguageString(34308);
    for (int i = first; i < first + count; ++i) {
        XCWString reference;
        if (!boundIndexed(L"DI", i, reference))
            continue;
        XCDriverControlCondition* display = new XCDriverControlCondition();
        const wchar_t* const numbers[2] = {L" num. 1", L" num. 2"};
        // The loop number is both the value to match and the position of its text: the value 2
        // shows the tariff text followed by numbers[1], " num. 2".
        for (int n = 1; n <= 2; ++n)
            display->addConditionTextFromStrings(display->addCondition(reference.data(), n, n),
                                                 {tariffText, XCWString(numbers[n - 1])}, L"MS sans serif",
                                                 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                                                 XCDriverControlFont::Center, 0, 60);
        // Covers every value other than 1 and 2, 0 included.
        display->addConditionTextFromStrings(display->getDefaultCondition(), {getLanguageString(35737)},
                                             L"MS sans serif", 8.0, XCDriverControlFont::Bold,
                                             XCDriverControlFont::Center, XCDriverControlFont::Center, 0, 60);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol1);
        row->addControl(display, 100, true);
        row->addGap(kSizeSymbol1);
        rows.push_back(row);
    }
    return buildSpreadRowsBox(38333, rows);
}
