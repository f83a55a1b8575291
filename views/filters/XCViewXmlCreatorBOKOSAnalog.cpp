// The BOKOS view's ANALOG form: one tall page of phase and bar boxes, the
// harmonic bars, the energies, the step strip and the step currents with the
// button of the step set-up, the alarm boxes and the reset button, each row
// at a height made of font heights and gaps.

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "model/tables/VariableMnemonics.h"
#include "views/filters/XCViewXmlCreatorBOKOS.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlResetMaxMin.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView V;

// The magnitude boxes: phase boxes, or single bar boxes with their bar text.
const V::BarBoxLayout kBokosBarBoxes[24] = {
    {342, 0, 0, 3, L"VPN", 6, false, nullptr, false},
    {343, 1, 0, 3, L"VPP", 6, false, nullptr, false},
    {24510, 5, 0, 3, L"A", 6, false, nullptr, false},
    {346, 3, 0, 2, L"DV", 2, false, nullptr, false},
    {169, 6, 3, 3, L"AN", 2, false, L"N", false},
    {347, 8, 0, 2, L"DA", 2, false, nullptr, false},
    {135, 4, 3, 3, L"HZ", 6, false, L"L1", false},
    {34744, 253, 0, 3, L"ACP", 2, true, nullptr, false},
    {34470, 254, 0, 2, L"AC", 2, false, nullptr, false},
    {34907, 255, 3, 3, L"ANC", 2, false, L"N", false},
    {34908, 256, 0, 2, L"DAC", 2, false, nullptr, false},
    {574, 7, 3, 3, L"AEL", 2, false, L"AEL", false},
    {35116, 9, 0, 3, L"AP", 2, true, nullptr, false},
    {35117, 11, 0, 3, L"CP", 2, true, nullptr, false},
    {35118, 13, 0, 3, L"IP", 2, true, nullptr, false},
    {35119, 15, 0, 3, L"VA", 2, true, nullptr, false},
    {35120, 17, 0, 3, L"PF", 0x20, false, nullptr, false},
    {35121, 19, 0, 3, L"COS", 0x20, false, nullptr, false},
    {35122, 10, 0, 3, L"AP", 2, true, nullptr, false},
    {35123, 12, 0, 3, L"CP", 2, true, nullptr, false},
    {35124, 14, 0, 3, L"IP", 2, true, nullptr, false},
    {35125, 16, 0, 3, L"VA", 2, true, nullptr, false},
    {35126, 18, 0, 3, L"PF", 0x20, false, nullptr, false},
    {35127, 20, 0, 3, L"COS", 0x20, false, nullptr, false},
};

// The harmonic kinds: magnitude, caption and the variable whose unit the
// caption carries.
const struct {
    // Given to the base class's box builder by the entry's index: kind 0 draws magnitude 57 under
    // caption 808, with the unit of VI1.
    int magnitude;
    int captionId;
    const wchar_t* unitCode;
} kBokosHarmonicBars[3] = {{57, 808, L"VI1"}, {56, 809, L"AI1"}, {252, 34727, L"AI1"}};

// The energy pairs: the consumed magnitude and its caption.
const int kBokosEnergyPairs[4][2] = {{34, 24502}, {38, 520}, {44, 521}, {50, 32235}};

// Makes a step's variable code from a format that must take exactly one int: L"C%dTM" with n = 3
// gives "C3TM". The bound passed to swprintf counts wide characters, not bytes, so the whole code
// must fit in 32 of them, terminator included.
XCWString bokosStepCode(const wchar_t* format, int n) {
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), format, n);
    return XCWString(text);
}

} // namespace

// Stacks two rows in one box: the value of the given magnitude with text 32271, then the value of
// magnitude + 1 with text 32270. A box is returned even when neither value exists, so the energy
// row keeps its three places.
XCDriverControl* XCViewXmlCreatorBOKOS::buildEnergyPairBox(int magnitude) {
    int captionId = 0;
    // A magnitude that is not in the table leaves the caption id at 0; 34 finds 24502.
    for (const auto& pair : kBokosEnergyPairs)
        if (pair[0] == magnitude)
            captionId = pair[1];
    XCDriverLayout* rows[2] = {nullptr, nullptr};
    XCWString unit;
    bool found = false;
    for (int j = 0; j < 2; ++j) {
        XCWString valueUnit;
        XCDriverControl* value =
            newRawValueWidget(variableId(mnemonic(magnitude + j, -1, -1)), 3, &valueUnit);
        if (!value)
            continue;
        // The caption has room for one unit, so the first value that exists supplies it. When the
        // first row is missing, the second row's unit is used.
        if (!found)
            unit = valueUnit;
        found = true;
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(textId(j == 0 ? 32271 : 32270).data());
        setCaptionFont(*label);
        rows[j] = new XCDriverLayoutHorizontal(metrics);
        rows[j]->addGap(kSizeSymbol0);
        rows[j]->addControl(label, 50, true);
        rows[j]->addGap(kSizeSymbol0);
        rows[j]->addControl(value, 50, true);
        rows[j]->addGap(kSizeSymbol0);
    }
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    // The gaps of 34, 33 and 33 add up to 100 and spread the two rows evenly over the box.
    content->addGap(34);
    for (int j = 0; j < 2; ++j) {
        // A missing value still takes a row's height, so the other row stays at the same place as
        // in the neighbouring boxes.
        if (rows[j])
            content->addOwnedLayout(rows[j], kSizeSymbol1);
        else
            content->addGap(kSizeSymbol1);
        content->addGap(33);
    }
    SVariableData caption;
    caption.addCaptionId(captionId);
    return newCaptionedBox(caption, unit, content);
}

// Turns a kind from 0 to 2 into a table entry and gives null for other numbers. The base class's
// name must be written out in the call, because the method of the same name here hides it.
XCDriverControl* XCViewXmlCreatorBOKOS::buildHarmonicBarBox(int kind) {
    if (kind < 0 || kind > 2)
        return nullptr;
    int rows = 0;
    return XCXmlCreatorView::buildHarmonicBarBox(kBokosHarmonicBars[kind].magnitude, 32,
                                                 kBokosHarmonicBars[kind].captionId,
                                                 kBokosHarmonicBars[kind].unitCode, rows);
}

// Builds one row for each step from 1 to 14 whose first phase has a bar, under a header with the
// same column shares. It returns null when no step has one, and buildAnalogView then leaves out
// the set-up button too.
XCDriverControl* XCViewXmlCreatorBOKOS::buildStepCurrentsBox() {
    std::vector<XCDriverLayout*> rows;
    for (int n = 1; n <= 14; ++n) {
        XCWString phaseCodes[3];
        for (int p = 0; p < 3; ++p)
            buildCapacitorMnemonic(phaseCodes[p], 254, n, 0, p);
        // The bars take the display of the first phase; the other phases
        // are bound as they are named.
        XCWString unit;
        // The first phase decides whether the step is shown. Skipped steps leave no empty row:
        // without step 3, row 2 is followed by row 4, each still carrying its own number.
        XCDriverControl* first = newBarWidget(variableId(phaseCodes[0]), 0, &unit);
        if (!first)
            continue;
        // Relies on newBarWidget returning an XCDriverControlBar that already holds a variable.
        // The pointer refers to data of the first bar, so that bar must stay alive and its
        // variables unchanged until the other two are built.
        const XCDriverControlBar::Variable* display =
            static_cast<XCDriverControlBar*>(first)->getVariables()[0];
        std::vector<XCDriverControl*> bars{first};
        // These bars are made without asking whether their variables exist, so a row always has
        // three bars and the columns L1 to L3 stay filled.
        for (int p = 1; p < 3; ++p) {
            XCDriverControlBar* bar = new XCDriverControlBar();
            bar->orientation = 2;
            setValueFont(*bar);
            bar->addVariable(variableId(phaseCodes[p]).data(), display->selectionMask, display->factor,
                             display->decimals, XCDriverControlFont::Top, XCDriverControlFont::Center);
            bars.push_back(bar);
        }
        // The first bar came from newBarWidget, so the orientation is set again here to make all
        // three alike; each bar's text is the step number.
        for (XCDriverControl* bar : bars) {
            static_cast<XCDriverControlBar*>(bar)->orientation = 2;
            bar->addText(std::to_wstring(n).c_str());
        }
        // The same code, C1AI1, is given for every step, not one made from n.
        SVariableLimitData limits;
        limits.flags = 2;
        limits.code = L"C1AI1";
        applyVariableLimits(bars, limits, XCWString());

        // The unit is not asked for here, since it is shown once, in the box's caption. The widget
        // may be null, which the row below allows for.
        XCDriverControl* hours = newValueWidget(variableId(bokosStepCode(L"C%dTM", n)), 0, nullptr);
        if (hours)
            setCentredValueFont(*hours);
        // Equal gaps of 40 on both sides of the image and its text centre the pair within the
        // status column; with the text's 20 the shares make 100.
        XCDriverLayout* status = new XCDriverLayoutHorizontal(metrics);
        status->addGap(40);
        status->addControl(newStepStateImage(n, XCDriverControlFont::Center), indicatorWidth, true);
        status->addGap(kSizeSymbol0);
        status->addControl(newStepStateText(n), 20, true);
        status->addGap(40);

        // Three bars of 24, the hours of 8 and the status of 20 make 100. The header's shares must
        // be changed together with these, or the headings no longer stand over their columns.
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        for (XCDriverControl* bar : bars) {
            row->addControl(bar, 24, true);
            row->addGap(kSizeSymbol0);
        }
        // The gap takes the hours' share, so the status column does not move when a step has no
        // hours.
        if (hours)
            row->addControl(hours, 8, true);
        else
            row->addGap(8);
        row->addGap(kSizeSymbol0);
        row->addOwnedLayout(status, 20);
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    // Tested before the header and the box are created, so nothing is left without an owner on
    // this way out.
    if (rows.empty())
        return nullptr;
    XCDriverLayout* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    const struct {
        XCWString text;
        int share;
    } labels[] = {{XCWString(L"L1"), 24},
                  {XCWString(L"L2"), 24},
                  {XCWString(L"L3"), 24},
                  {textId(666), 8},
                  {textId(24557), 20}};
    // Repeats the gap before, between and after the columns just as the step rows do, which keeps
    // both aligned.
    for (const auto& l : labels) {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addText(l.text.data());
        setCentredFont(*label);
        header->addControl(label, l.share, true);
        header->addGap(kSizeSymbol0);
    }
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(textId(35136).data());
    XCWString unit;
    // The caption grows by parts, as in "text (unit) / hours text (hours unit)". An empty unit
    // drops only its brackets, while the hours part is reached only if C1AI1 gives a unit result
    // and C1TM does as well.
    if (variableUnit(variableId(XCWString(L"C1AI1")), unit)) {
        if (!unit.isEmpty()) {
            box->addText(L" (");
            box->addText(unit.data());
            box->addText(L")");
        }
        XCWString hoursUnit;
        if (variableUnit(variableId(XCWString(L"C1TM")), hoursUnit)) {
            box->addText(L" / ");
            box->addText(textId(666).data());
            if (!hoursUnit.isEmpty()) {
                box->addText(L" (");
                box->addText(hoursUnit.data());
                box->addText(L")");
            }
        }
    }
    box->layout = stackBarRows(header, rows);
    return box;
}

// Builds the widgets first, then wraps them in rows and hands the list to writeAnalogRows. The
// order of the push_back calls is the order of the rows in that list.
void XCViewXmlCreatorBOKOS::buildAnalogView(XmlNode* root) {
    XCDriverControl* boxes[24];
    for (int k = 0; k < 24; ++k)
        boxes[k] = buildBarBoxFromTable(kBokosBarBoxes[k]);
    // Numbers boxes from 1, so box(5) is entry 4 of the table, the AN box. Inserting a table entry
    // shifts the numbers used in all the rows below.
    auto box = [&boxes](int number) { return boxes[number - 1]; };
    // Rows whose boxes are passed as built keep a missing box's place empty;
    // the others hold only the boxes that exist.
    std::vector<XCDriverControl*> rowA{box(1), box(2), box(4)};
    // The places of boxes 3 and 6 are kept even if empty, but box 5 joins only when it exists.
    // Without it the row has two places and box 6 moves up to the second.
    std::vector<XCDriverControl*> rowB{box(3)};
    if (box(5))
        rowB.push_back(box(5));
    rowB.push_back(box(6));
    std::vector<XCDriverControl*> rowC{box(7), box(8)};
    std::vector<XCDriverControl*> rowsFtoI[4];
    // Takes the last twelve boxes in threes: r = 0 gives 13, 14 and 15, and r = 3 gives 22, 23 and
    // 24.
    for (int r = 0; r < 4; ++r)
        rowsFtoI[r] = {box(13 + 3 * r), box(14 + 3 * r), box(15 + 3 * r)};

    XCDriverControl* harmonics[3] = {buildHarmonicBarBox(0), buildHarmonicBarBox(1), buildHarmonicBarBox(2)};
    std::vector<XCDriverControl*> energies{buildEnergyPairBox(34), buildEnergyPairBox(38),
                                           buildEnergyPairBox(44)};
    XCDriverControl* strip = buildStepStrip(0);
    XCDriverControl* stepCurrents = buildStepCurrentsBox();

    XCDriverControl* alarmBoxes[kAlarmCount];
    for (int i = 0; i < kAlarmCount; ++i)
        alarmBoxes[i] = buildAlarmBoxOf(i);

    // A full-width row for one widget. A missing widget gives a null layout, and its entry still
    // goes into the list.
    auto alone = [this](XCDriverControl* widget) -> XCDriverLayout* {
        if (!widget)
            return nullptr;
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(widget, 100, true);
        row->addGap(kSizeSymbol0);
        return row;
    };
    // Sends one widget through buildRowOfUpToThree with the flag set to true, where the other
    // calls pass false; a null widget never reaches it.
    auto single = [this](XCDriverControl* widget) -> XCDriverLayout* {
        std::vector<XCDriverControl*> one{widget};
        return widget ? buildRowOfUpToThree(one, true) : nullptr;
    };

    // Heights: t three and a half font heights, f one font height, w a gap.
    const int indicator =
        metrics ? metrics->pixelsToMillimetres(metrics->resolveItemSize(indicatorHeight).cy).cy : 0;
    // Both fixed heights are resolved to pixels and then converted to millimetres, taking the
    // vertical part each time. Without metrics they are 0.
    const int margin =
        metrics ? metrics->pixelsToMillimetres(metrics->resolveItemSize(kSizeSymbol0).cy).cy : 0;
    // The numbers after the layout are the counts of t, f and w, then an optional fixed height. So
    // 3, 0, 5 stands for 10.5 font heights and five gaps, and the energies' 0, 3, 4 for three font
    // heights and four gaps.
    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfUpToThree(rowA, false), 3, 0, 5});
    rows.push_back({buildRowOfUpToThree(rowB, false), 3, 0, 5});
    rows.push_back({buildRowOfUpToThree(rowC, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({box(9), box(10), box(11)}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({box(12)}, false), 3, 0, 5});
    for (std::vector<XCDriverControl*>& row : rowsFtoI)
        rows.push_back({buildRowOfUpToThree(row, false), 4, 0, 6});
    for (XCDriverControl* harmonic : harmonics)
        rows.push_back({alone(harmonic), 32, 0, 34});
    rows.push_back({buildRowOfUpToThree(energies, false), 0, 3, 4});
    rows.push_back({single(strip), 0, 1, 5, indicator});
    // The height is constant, 14 and 16, however many steps were found. It goes with the loop
    // limit of 14 in buildStepCurrentsBox, so change both together.
    rows.push_back({alone(stepCurrents), 14, 0, 16});
    // The button is created only if there is a step currents box; its row has just the fixed
    // height of one gap.
    rows.push_back({stepCurrents ? alone(newSetupButton()) : nullptr, 0, 0, 0, margin});
    // Each number starts a group of three, so the rows show alarms 0 to 2, then 6 to 8, then 3 to
    // 5. Alarms 9 and 10 follow alone, which needs kAlarmCount to be at least 11.
    const int alarmOrder[3] = {0, 6, 3};
    for (int a : alarmOrder)
        rows.push_back(
            {buildRowOfPresent({alarmBoxes[a], alarmBoxes[a + 1], alarmBoxes[a + 2]}, false), 3, 0, 0});
    rows.push_back({single(alarmBoxes[9]), 3, 0, 0});
    rows.push_back({single(alarmBoxes[10]), 3, 0, 0});
    rows.push_back(
        {buildRowOfPresent({buildSpecialCurrentBox(), buildAlarmRelayBox(), buildSpecialLeakageBox()}, false),
         3, 0, 0});

    // The reset row is passed to writeAnalogRows apart from the list and carries no height of its
    // own. The button fills the left half, and the gap of 50 the right. The device must be set, as
    // its name is read without a test.
    XCDriverControlResetMaxMin* reset = new XCDriverControlResetMaxMin();
    reset->setDeviceAndImage(device->getName().data(), L"SYSTEM-reset.png");
    reset->addText(textId(32252).data());
    XCDriverLayout* resetRow = new XCDriverLayoutHorizontal(metrics);
    resetRow->addGap(kSizeSymbol0);
    resetRow->addControl(reset, 50, true);
    resetRow->addGap(50);
    writeAnalogRows(root, rows, resetRow);
}
