/*
 * Turns static tables of variable names, caption ids and limit flags into the FABIX P page.
 * buildBody picks one of two paths. The TEXT path builds a sheet per value kind k, where k chooses
 * the suffix put after each stem; the ANALOG path builds the bars of kBars and places them by
 * index. The energy, status and alarm builders serve both paths and give new controls at each
 * call. Builders return null for a row that has nothing to show, and the composing code drops it
 * or centres what is left. Controls and layouts are handed on to the layout or box that receives
 * them.
 */
#include "views/meters/XCViewXmlCreatorFABIXP.h"

#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCViewXmlCreatorFABIXP::SValueEntry FabixPValue;

// Each stem gets its suffix later, so the first entry stands for VI, VMX and VMN on the three
// sheets. The order here is the order of the rows in the box.
const FabixPValue kFabixPVoltage[] = {
    {L"V", 157, 6}, {L"VAVG", 39346, 6}, {L"HZ", 135, 6}, {L"HZAVG", 39349, 6}};
const FabixPValue kFabixPCurrent[] = {{L"A", 160, 2}};
const FabixPValue kFabixPPower[] = {{L"AP", 24501, 2},  {L"RP", 38319, 2}, {L"VA", 139, 2},
                                    {L"TAN", 39324, 6}, {L"PF", 133, 6},   {L"APAVG", 39328, 2}};
// CONTROL and TIME have no extremes: the instantaneous sheet only, by their
// plain names.
const FabixPValue kFabixPMeasurement[] = {{L"DSP", 35470, 6}, {L"FS", 39041, 6}};
const FabixPValue kFabixPMeasurementPlain[] = {{L"CONTROL", 35992, 6}, {L"TIME", 666, 6}};

// Indexed by the kind k, so the order must stay that of the sheets in buildTextPage: 0 gives "I",
// 1 gives "MX" and 2 gives "MN".
const wchar_t* const kFabixPKindSuffixes[3] = {L"I", L"MX", L"MN"};

// Complete names, unlike the stems above: buildDescribedBox looks them up as they stand, with no
// suffix.
const wchar_t* const kFabixPEnergies[] = {L"AE", L"NAE", L"RE", L"NRE", L"AE_NAE", L"IE_CE"};
// AO is told apart by its name in buildDescribedBox, which gives it mode texts instead of a value;
// renaming it here alone would turn it into a plain value row.
const wchar_t* const kFabixPStatus[] = {L"ST1_4",  L"ST1_5",  L"ST1_6",  L"ST1_7",  L"ST1_8", L"ST1_9",
                                        L"ST1_12", L"ST1_13", L"ST1_14", L"ST1_15", L"AO"};
const wchar_t* const kFabixPStatus2[] = {L"ST2_RP", L"ST2_RPMN", L"ST2_RPMX", L"ST2_AE_NAE"};

// Alarms are numbered from 1, so this is also the highest number buildAlarmsBox asks for.
const int kFabixPAlarms = 4;

// Takes the array by reference, so the length comes from its type and follows the table when an
// entry is added. A plain pointer does not compile here, which rules out a wrong count.
template <class T, size_t N> constexpr int fabixPCount(const T (&)[N]) {
    return static_cast<int>(N);
}

} // namespace

// In build order; the rows of the page take them by index.
const XCViewXmlCreatorFABIXP::SBarEntry XCViewXmlCreatorFABIXP::kBars[13] = {
    {0, 157, L"V", 6, false},       {358, 39346, L"V", 6, false},    {5, 24510, L"A", 6, false},
    {360, 35470, L"DSP", 6, false}, {361, 39041, L"FS", 6, false},   {4, 135, L"HZ", 6, false},
    {359, 39349, L"HZ", 6, false},  {9, 24535, L"AP", 2, true},      {143, 933, L"RP", 2, true},
    {15, 241, L"VA", 2, true},      {357, 39328, L"APAVG", 2, true}, {17, 133, L"PF", 32, false},
    {362, 39324, L"TAN", 32, false}};

XCViewXmlCreatorFABIXP::XCViewXmlCreatorFABIXP(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCViewXmlCreatorFABIX(d, m) {}

// Exactly one of the two pages is built, into the same root that has just received the images.
void XCViewXmlCreatorFABIXP::buildBody(XmlNode* root, bool analog) {
    writeImages(root);
    if (analog)
        buildAnalogPage(root);
    else
        buildTextPage(root);
}

// ------------------------------------------------------------ value boxes

XCDriverLayout* XCViewXmlCreatorFABIXP::buildEntryRow(const SValueEntry& entry, const wchar_t* suffix) {
    // The variable is the stem plus the suffix, "V" and "MX" giving "VMX"; the plain entries pass
    // an empty suffix and keep their stem as the name.
    XCWString name(entry.stem);
    name += suffix;
    XCWString unit;
    // The widget comes before the label for two reasons: it fills in the unit that the label
    // shows, and a variable that does not bind can return at once with nothing to release.
    XCDriverControl* value = newValueWidget(variableId(name), 0, &unit);
    if (!value)
        return nullptr;
    // The limit code is the bare stem, not the suffixed name, so VI, VMX and VMN all take the
    // limits held under "V".
    std::vector<XCDriverControl*> limited{value};
    SVariableLimitData limits;
    limits.flags = entry.limitFlags;
    limits.code = entry.stem;
    applyVariableLimits(limited, limits, XCWString());
    return buildValueRow(newRowLabel(textId(entry.captionId), nullptr, unit), value);
}

// k indexes kFabixPKindSuffixes and must be 0, 1 or 2. Entries that do not bind leave no gap: the
// rows that remain are spread over the box.
XCDriverControl* XCViewXmlCreatorFABIXP::buildValuesBox(int captionId, const SValueEntry* entries, int count,
                                                        int k) {
    std::vector<XCDriverLayout*> rows;
    for (int i = 0; i < count; ++i)
        if (XCDriverLayout* row = buildEntryRow(entries[i], kFabixPKindSuffixes[k]))
            rows.push_back(row);
    // The caption id is what marks the measurement box here. Giving that box another caption in
    // buildMeasurementBox without changing this test would lose the CONTROL and TIME rows. They
    // follow DSP and FS, on sheet 0 only.
    if (captionId == 35495 && k == 0)
        for (const SValueEntry& entry : kFabixPMeasurementPlain)
            if (XCDriverLayout* row = buildEntryRow(entry, L""))
                rows.push_back(row);
    return newSpreadRowsBox(captionId, XCWString(), rows, kSizeSymbol1);
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildVoltageBox(int k) {
    return buildValuesBox(24560, kFabixPVoltage, fabixPCount(kFabixPVoltage), k);
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildCurrentBox(int k) {
    return buildValuesBox(160, kFabixPCurrent, fabixPCount(kFabixPCurrent), k);
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildPowerBox(int k) {
    return buildValuesBox(24534, kFabixPPower, fabixPCount(kFabixPPower), k);
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildMeasurementBox(int k) {
    return buildValuesBox(35495, kFabixPMeasurement, fabixPCount(kFabixPMeasurement), k);
}

// ----------------------------------------------------------- shared boxes

XCDriverControl* XCViewXmlCreatorFABIXP::newOutputModeWidget(const XCWString& id) const {
    // Each condition covers the single value from value to value. The text ids run downwards: 0
    // shows text 39400, 1 shows 39399, 2 shows 39398 and 3 shows 39397.
    XCDriverControlCondition* mode = new XCDriverControlCondition();
    const int texts[4] = {39400, 39399, 39398, 39397};
    for (int value = 0; value < 4; ++value)
        mode->addConditionTextFromStrings(mode->addCondition(id.data(), value, value), {textId(texts[value])},
                                          L"MS sans serif", 8.0, XCDriverControlFont::Bold,
                                          XCDriverControlFont::Right, XCDriverControlFont::Center, 0, 60);
    return mode;
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildDescribedBox(int captionId, const wchar_t* const* names,
                                                           int count, bool withUnit) {
    std::vector<XCDriverLayout*> rows;
    for (int i = 0; i < count; ++i) {
        // The same id serves the label and the value, so a row's description and its reading come
        // from one variable.
        const XCWString id = variableId(names[i]);
        XCDriverControl* label = newDescriptionLabel(id, withUnit);
        if (!label)
            continue;
        // Only the AO row gets the mode texts. That widget is never null, so the cleanup below
        // concerns the plain values.
        XCDriverControl* value =
            std::wcscmp(names[i], L"AO") == 0 ? newOutputModeWidget(id) : newValueWidget(id, 0, nullptr);
        if (!value) {
            // The label has not been given to a row yet, so nothing else would release it.
            delete label;
            continue;
        }
        rows.push_back(buildValueRow(label, value));
    }
    return newSpreadRowsBox(captionId, XCWString(), rows, kSizeSymbol1);
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildEnergyBox() {
    return buildDescribedBox(181, kFabixPEnergies, fabixPCount(kFabixPEnergies), true);
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildStatusBox() {
    return buildDescribedBox(24557, kFabixPStatus, fabixPCount(kFabixPStatus), false);
}

XCDriverControl* XCViewXmlCreatorFABIXP::buildStatus2Box() {
    return buildDescribedBox(39391, kFabixPStatus2, fabixPCount(kFabixPStatus2), false);
}

// A missing alarm is skipped but the others keep their own numbers: without alarm 2 the rows read
// 1, 3 and 4. Caption, relay lamp and type buttons share the width as 40 + 25 + 35 = 100.
XCDriverControl* XCViewXmlCreatorFABIXP::buildAlarmsBox() {
    std::vector<XCDriverLayout*> rows;
    for (int n = 1; n <= kFabixPAlarms; ++n) {
        if (!hasAlarm(n))
            continue;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(newNumberedCaption(35006, n), 40, true);
        row->addGap(kSizeSymbol0);
        row->addControl(newAlarmRelayLamp(n), 25, true);
        row->addGap(kSizeSymbol0);
        row->addOwnedLayout(buildAlarmTypeButtons(n), 35);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    return newSpreadRowsBox(303, XCWString(), rows, kSizeSymbol0);
}

// The proportional widths must come to 100: 50 for the reset button, 10 of gap, 15 for each of the
// two counter buttons and 10 of gap at the end. The kSizeSymbol0 gaps come on top of these.
XCDriverLayout* XCViewXmlCreatorFABIXP::buildResetRow() {
    const ForceButton energy = {39368, L"RST_AE", 1.0, true, 0, false, 15};
    const ForceButton reactive = {39369, L"RST_RE", 1.0, true, 0, false, 15};
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(newResetButton(), 50, true);
    row->addGap(kSizeSymbol0);
    row->addGap(10);
    row->addControl(buildForceButton(energy), energy.share, true);
    row->addGap(kSizeSymbol0);
    row->addControl(buildForceButton(reactive), reactive.share, true);
    row->addGap(10);
    row->addGap(kSizeSymbol0);
    return row;
}

// -------------------------------------------------------------- TEXT page

namespace {

// Two places stacked (first over second by their shares) when both exist,
// else the one that exists over the whole height; null for none.
XCDriverLayout* fabixPStack(const XCDriverLayoutMetrics* metrics, XCDriverControl* first, int firstShare,
                            XCDriverControl* second) {
    // Null tells fabixPSheetRow that this side is empty, so that it can centre the other one.
    if (!first && !second)
        return nullptr;
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    // The second place gets what the first leaves: 70 for voltage leaves 30 for current, and 45
    // for measurement leaves 55 for energy. Sheets 1 and 2 pass no energy box, so measurement
    // takes the full 100 there.
    if (first && second) {
        column->addControl(first, firstShare, true);
        column->addGap(kSizeSymbol0);
        column->addControl(second, 100 - firstShare, true);
    } else {
        column->addControl(first ? first : second, 100, true);
    }
    return column;
}

// A row of a sheet: [left 50, gap S0, right 50] with both, [gap 25, the one
// 50, gap 25] with one; null for none. The left place is a column or a box
// (at most one of them given). Takes them.
XCDriverLayout* fabixPSheetRow(const XCDriverLayoutMetrics* metrics, XCDriverLayout* leftColumn,
                               XCDriverControl* leftBox, XCDriverControl* right) {
    // From here the left side counts as one place, whichever of its two forms was given.
    const bool left = leftColumn || leftBox;
    if (!left && !right)
        return nullptr;
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    auto placeLeft = [&] {
        if (leftColumn)
            row->addOwnedLayout(leftColumn, 50);
        else
            row->addControl(leftBox, 50, true);
    };
    if (left && right) {
        placeLeft();
        row->addGap(kSizeSymbol0);
        row->addControl(right, 50, true);
    } else {
        // A lone place keeps the width of 50 it would have in a pair and is centred by 25 on each
        // side.
        row->addGap(25);
        if (left)
            placeLeft();
        else
            row->addControl(right, 50, true);
        row->addGap(25);
    }
    return row;
}

} // namespace

// Energy, status, alarms and second status have no maximum or minimum form here, so they are built
// for k = 0 and stay null otherwise. On sheets 1 and 2 that leaves the third row empty and the
// measurement box alone, centred, in the second.
XCDriverLayout* XCViewXmlCreatorFABIXP::buildTextSheet(int k) {
    XCDriverControl* voltage = buildVoltageBox(k);
    XCDriverControl* current = buildCurrentBox(k);
    XCDriverControl* power = buildPowerBox(k);
    XCDriverControl* measurement = buildMeasurementBox(k);
    XCDriverControl* energy = k == 0 ? buildEnergyBox() : nullptr;
    XCDriverControl* status = k == 0 ? buildStatusBox() : nullptr;
    XCDriverControl* alarms = k == 0 ? buildAlarmsBox() : nullptr;
    XCDriverControl* status2 = k == 0 ? buildStatus2Box() : nullptr;

    std::vector<XCDriverLayout*> rows;
    // The list order is the order from top to bottom. Null rows are dropped here so that the
    // heights below are chosen by the number of rows that really exist.
    for (XCDriverLayout* row :
         {fabixPSheetRow(metrics, fabixPStack(metrics, voltage, 70, current), nullptr, power),
          fabixPSheetRow(metrics, fabixPStack(metrics, measurement, 45, energy), nullptr, status),
          fabixPSheetRow(metrics, nullptr, alarms, status2)})
        if (row)
            rows.push_back(row);
    // No box has been built in this case, so there is nothing to release.
    if (rows.empty())
        return nullptr;

    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    // A single row takes the middle half of the height instead of being stretched over the sheet.
    if (rows.size() == 1) {
        column->addGap(25);
        column->addOwnedLayout(rows[0], 50);
        column->addGap(25);
    } else {
        // The size is 2 or 3 here, since at most three rows are made and 0 and 1 are handled
        // above, so the index stays inside the chosen table. Shares go by position: sheet 0 with
        // all its rows gets 28 + 47 + 25 = 100, a sheet with two gets 50 each.
        const int twoRows[] = {50, 50};
        const int threeRows[] = {28, 47, 25};
        const int* shares = rows.size() == 2 ? twoRows : threeRows;
        column->addGap(kSizeSymbol0);
        for (size_t i = 0; i < rows.size(); ++i) {
            column->addOwnedLayout(rows[i], shares[i]);
            column->addGap(kSizeSymbol0);
        }
    }
    return newColumnPage(column);
}

void XCViewXmlCreatorFABIXP::buildTextPage(XmlNode* root) {
    // The argument is the kind k and must agree with the image beside it: 0 instantaneous, 1
    // maximum, 2 minimum.
    const SheetLayout sheets[3] = {{buildTextSheet(0), L"SYSTEM-var_instant.png", 138},
                                   {buildTextSheet(1), L"SYSTEM-var_maxim.png", 136},
                                   {buildTextSheet(2), L"SYSTEM-var_minim.png", 137}};
    writeTabView(root, buildSheets(sheets, 3), buildResetRow());
}

// ------------------------------------------------------------ ANALOG page

void XCViewXmlCreatorFABIXP::buildAnalogPage(XmlNode* root) {
    // Kept at the positions of kBars, because the row list below picks the boxes by number.
    XCDriverControl* bars[13];
    SVariableData group;
    // Set once for the whole loop, as these are the same for all 13 bars; the other fields are
    // overwritten on each pass.
    group.firstIndex = -1;
    group.lastIndex = -1;
    for (int i = 0; i < 13; ++i) {
        const SBarEntry& entry = kBars[i];
        group.magnitude = entry.magnitude;
        // Captions are added to the group, not replaced, so without this a bar would also carry
        // the captions of the bars before it.
        group.clearTexts();
        group.addCaptionId(entry.captionId);
        group.limits.flags = entry.limitFlags;
        group.limits.code = entry.limitCode;
        group.limits.threePhaseTotal = entry.threePhaseTotal;
        bars[i] = buildVariableBarBox(group, XCWString(L""), true);
    }
    XCDriverControl* energy = buildEnergyBox();
    XCDriverControl* status = buildStatusBox();
    XCDriverControl* alarms = buildAlarmsBox();
    XCDriverControl* status2 = buildStatus2Box();

    // Heights: the bar rows g + 4w, the energy and status row 10f + 12w,
    // the alarm row 4h + 6w (h: the height of a font and 4 pixels).
    const int h = metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol0).cy).cy;
    // The numbers after each row are its weights for g, f and w, and the last row adds 4 * h,
    // matching the four rows the alarm and second-status boxes can hold. Each of the 13 bars
    // appears once and not in table order: the frequency pair 5 and 6 comes second, and 10 closes
    // the fifth row. Moving an entry of kBars means changing the indexes here.
    std::vector<AnalogRow> rows = {
        {buildRowOfPresent({bars[0], bars[1]}, false), 1, 0, 4},
        {buildRowOfPresent({bars[5], bars[6]}, false), 1, 0, 4},
        {buildRowOfPresent({bars[2], bars[3], bars[4]}, false), 1, 0, 4},
        {buildRowOfPresent({bars[7], bars[8], bars[9]}, false), 1, 0, 4},
        {buildRowOfPresent({bars[11], bars[12], bars[10]}, false), 1, 0, 4},
        {buildRowOfPresent({energy, status}, true), 0, 10, 12},
        {buildRowOfPresent({alarms, status2}, true), 0, 0, 6, 4 * h},
    };
    writeAnalogRows(root, rows, buildResetRow());
}
