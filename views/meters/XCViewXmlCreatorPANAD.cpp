/*
 * Describes the PANAD meter's text sheets and analog page mainly through constant tables, which
 * inherited builders turn into boxes. createXml hands over to the base class, and the overridden
 * methods supply the two views and the voltage caption. The text view calls buildTextPage for each
 * kind from 0 to 3; each call asks for the full set of boxes and drops those that come back null.
 * The differential state box serves both views, while the digital inputs are assembled by hand
 * because each value needs an image beside it.
 */
#include "views/meters/XCViewXmlCreatorPANAD.h"

#include <vector>

#include "drivers/panel_meters/XCDriverDevicePANAD.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCXmlCreatorView PV;

// Every page, the average page included.
const int kPanadEveryPage = PV::PageAll | PV::PageAverage;

// A row holds the caption id and how it is chosen, then the magnitude, the kind and the first and
// last index, the same terms that buildDigitalInputsBox sets by hand. Voltage spans indexes 0 to
// 3, whereas frequency uses index 3 alone. rowCaption looks for the id 123, so changing it here
// would switch off the choice between the two voltage captions.
const PV::RowLayout kPanadVoltageRows[] = {
    {123, PV::CaptionModel, 0, PV::MeasurePage, 0, 3, L"VPN", 6, false, false, kPanadEveryPage},
    {135, PV::CaptionFixed, 4, PV::MeasurePage, 3, 3, L"HZ", 6, false, false, kPanadEveryPage},
};
const PV::RowLayout kPanadCurrentRows[] = {
    {24510, PV::CaptionFixed, 5, PV::MeasurePage, 0, 3, L"A", 2, false, false, kPanadEveryPage},
    {546, PV::CaptionFixed, 7, PV::MeasurePage, 0, 3, L"AEL", 2, false, false, kPanadEveryPage},
};
// The energies of both directions (the generated magnitude is the next):
// totals per phase, every limit flag, the last column the three-phase total.
const PV::RowLayout kPanadEnergyRows[2][4] = {
    {{129, PV::CaptionFixed, 34, PV::MeasureNone, 0, 3, L"AE", -1, true, false},
     {130, PV::CaptionFixed, 38, PV::MeasureNone, 0, 3, L"CE", -1, true, false},
     {131, PV::CaptionFixed, 44, PV::MeasureNone, 0, 3, L"IE", -1, true, false},
     {132, PV::CaptionFixed, 50, PV::MeasureNone, 0, 3, L"VAE", -1, true, false}},
    {{129, PV::CaptionFixed, 35, PV::MeasureNone, 0, 3, L"NAE", -1, true, false},
     {130, PV::CaptionFixed, 39, PV::MeasureNone, 0, 3, L"NCE", -1, true, false},
     {131, PV::CaptionFixed, 45, PV::MeasureNone, 0, 3, L"NIE", -1, true, false},
     {132, PV::CaptionFixed, 51, PV::MeasureNone, 0, 3, L"NVAE", -1, true, false}},
};
// The first subscript is the direction: 0 consumed, 1 generated, with the generated magnitude one
// higher, such as 9 and 10 in the first rows. The power rows mark a three-phase total and the
// power factor rows do not, since a power factor is not the sum of its phases.
const PV::RowLayout kPanadPowerRows[2][5] = {
    {{129, PV::CaptionFixed, 9, PV::MeasurePage, 0, 3, L"AP", 2, true, false, kPanadEveryPage},
     {130, PV::CaptionFixed, 11, PV::MeasurePage, 0, 3, L"CP", 2, true, false, kPanadEveryPage},
     {131, PV::CaptionFixed, 13, PV::MeasurePage, 0, 3, L"IP", 2, true, false, kPanadEveryPage},
     {132, PV::CaptionFixed, 15, PV::MeasurePage, 0, 3, L"VA", 2, true, false, kPanadEveryPage},
     {133, PV::CaptionFixed, 17, PV::MeasurePage, 0, 3, L"PF", 32, false, false, kPanadEveryPage}},
    {{129, PV::CaptionFixed, 10, PV::MeasurePage, 0, 3, L"NAP", 2, true, false, kPanadEveryPage},
     {130, PV::CaptionFixed, 12, PV::MeasurePage, 0, 3, L"NCP", 2, true, false, kPanadEveryPage},
     {131, PV::CaptionFixed, 14, PV::MeasurePage, 0, 3, L"NIP", 2, true, false, kPanadEveryPage},
     {132, PV::CaptionFixed, 16, PV::MeasurePage, 0, 3, L"NVA", 2, true, false, kPanadEveryPage},
     {133, PV::CaptionFixed, 18, PV::MeasurePage, 0, 3, L"NPF", 32, false, false, kPanadEveryPage}},
};
const PV::RowLayout kPanadDemandRows[2][1] = {
    {{271, PV::CaptionFixed, 21, PV::MeasurePage, 0, 3, L"MD", 2, false, false}},
    {{271, PV::CaptionFixed, 22, PV::MeasurePage, 0, 3, L"NMD", 2, false, false}},
};
const PV::RowLayout kPanadAnalogInputRows[] = {
    {32750, PV::CaptionFixed, 52, PV::MeasurePage, 1, 1, L"AI1", 6, false, false, kPanadEveryPage},
};
// Ten numbered outputs with no limit code. The row and its box both name the average page alone,
// so they belong to the sheet of kind 3, next to the digital inputs.
const PV::RowLayout kPanadDigitalOutputRows[] = {
    {573, PV::CaptionIndexParam, 55, PV::MeasureNone, 1, 10, nullptr, -1, false, true, PV::PageAverage},
};

// Expands to two initializers, the pointer to the rows and their count. It needs a real array:
// kPanadEnergyRows[0] still has its length and gives 4, but a plain pointer would give a wrong
// count without an error.
#define PANAD_ROWS(rows) rows, static_cast<int>(sizeof(rows) / sizeof(rows[0]))

const PV::BoxLayout kPanadVoltageBox = {24560, kPanadEveryPage, PANAD_ROWS(kPanadVoltageRows)};
const PV::BoxLayout kPanadCurrentBox = {24510, kPanadEveryPage, PANAD_ROWS(kPanadCurrentRows)};
// The energies are meant for the instantaneous page and the demands for the instantaneous and
// maximum pages, while voltage, current, power and the analog input carry the mask of every page.
const PV::BoxLayout kPanadEnergyBoxes[2] = {
    {35076, PV::PageInstant, PANAD_ROWS(kPanadEnergyRows[0])},
    {35075, PV::PageInstant, PANAD_ROWS(kPanadEnergyRows[1])},
};
const PV::BoxLayout kPanadPowerBoxes[2] = {
    {32269, kPanadEveryPage, PANAD_ROWS(kPanadPowerRows[0])},
    {32268, kPanadEveryPage, PANAD_ROWS(kPanadPowerRows[1])},
};
const PV::BoxLayout kPanadDemandBoxes[2] = {
    {32342, PV::PageInstant | PV::PageMaximum, PANAD_ROWS(kPanadDemandRows[0])},
    {32343, PV::PageInstant | PV::PageMaximum, PANAD_ROWS(kPanadDemandRows[1])},
};
const PV::BoxLayout kPanadAnalogInputBox = {32750, kPanadEveryPage, PANAD_ROWS(kPanadAnalogInputRows)};
const PV::BoxLayout kPanadDigitalOutputBox = {571, PV::PageAverage, PANAD_ROWS(kPanadDigitalOutputRows)};

#undef PANAD_ROWS

// The ANALOG page's single and phase bar boxes.
enum PanadBar {
    PanadPhaseVoltage,
    PanadCurrent,
    PanadLeakage,
    PanadFrequency,
    PanadAnalogInput,
    // Has to stay last, as it sizes both the table below and the array of bars in buildAnalogView.
    PanadBarCount
};
// The entries are found by enumerator, so both orders must agree: PanadFrequency is 3 and picks
// the fourth entry, magnitude 4. Voltage and current draw indexes 0 to 2, one for each phase,
// while leakage and frequency draw index 3 alone.
const PV::BarBoxLayout kPanadBarBoxes[PanadBarCount] = {
    {342, 0, 0, 2, L"VPN", 6, false, nullptr, false}, {24510, 5, 0, 2, L"A", 6, false, nullptr, false},
    {546, 7, 3, 3, L"AEL", 6, false, L"AEL", false},  {135, 4, 3, 3, L"HZ", 6, false, L"L1", true},
    {32750, 52, 1, 1, L"AI1", 6, false, L"  ", true},
};
// The consumed/generated bar pairs.
enum PanadPair {
    PanadDemand,
    PanadActive,
    PanadCapacitive,
    PanadInductive,
    PanadApparent,
    PanadPf,
    PanadPairCount
};
// Follows the order of PanadPair. Only the consumed magnitude is listed for each pair; in the text
// tables its generated partner is the next number, as with 21 and 22 for the demand.
const PV::BarBoxLayout kPanadPairBoxes[PanadPairCount] = {
    {271, 21, 0, 3, L"MD", 2, false, nullptr, false}, {24535, 9, 0, 3, L"AP", 2, true, nullptr, false},
    {344, 11, 0, 3, L"CP", 2, true, nullptr, false},  {345, 13, 0, 3, L"IP", 2, true, nullptr, false},
    {241, 15, 0, 3, L"VA", 2, true, nullptr, false},  {133, 17, 0, 3, L"PF", 32, false, nullptr, false},
};

// The protection's states: value and text. A text id is shown as such; the
// language texts are formats of one or two integers.
struct PanadState {
    double value;
    int textId;
    // Used only while textId is 0, with first and second as its arguments.
    int languageText;
    int first;
    // Negative when the text takes a single integer, as for the value 85, which passes just 75.
    int second;
};
// Each value is matched exactly, not as the start of a range: 17 gives the text with 50 and 75,
// while 18 has no entry and falls to kPanadOtherStateText.
const PanadState kPanadStates[] = {
    {0.0, 35552, 0, 0, 0},    {1.0, 0, 35553, 25, 50}, {17.0, 0, 35553, 50, 75},
    {85.0, 0, 35554, 75, -1}, {255.0, 35555, 0, 0, 0},
};
const int kPanadOtherStateText = 33989;

const wchar_t* const kPanadStateFont = L"MS sans serif";

} // namespace

XCViewXmlCreatorPANAD::XCViewXmlCreatorPANAD(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorPANAD::~XCViewXmlCreatorPANAD() = default;

int XCViewXmlCreatorPANAD::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorPANAD::rowCaption(const RowLayout& row, int, SVariableData& group) {
    // The flag is set by identification in the line's thread; the device
    // keeps it atomic.
    const auto* panad = dynamic_cast<const XCDriverDevicePANAD*>(device);
    // Only the row with caption 123 can change. If the device is not of the expected class the
    // cast gives null, and the caption stays as the table has it.
    group.addCaptionId(row.captionId == 123 && panad && panad->isPhasePhaseVoltage() ? 124 : row.captionId);
}

void XCViewXmlCreatorPANAD::buildTextView(XmlNode* root) {
    // The position of a sheet matches the kind it is built with, and the count passed to
    // buildSheets below has to follow if a sheet is added.
    const SheetLayout sheets[] = {
        {buildTextPage(0), L"SYSTEM-var_instant.png", 138},
        {buildTextPage(1), L"SYSTEM-var_maxim.png", 136},
        {buildTextPage(2), L"SYSTEM-var_minim.png", 137},
        {buildTextPage(3), L"SYSTEM-var_digital.png", 38134},
    };
    writeTabView(root, buildSheets(sheets, 4), newResetRow());
}

// Tries every box for every kind and leaves the choice to the page masks of the tables and the
// checks in the two hand-built boxes. The order of the calls is the order from top to bottom.
XCDriverLayout* XCViewXmlCreatorPANAD::buildTextPage(int kind) {
    std::vector<XCDriverControl*> left, right;
    std::vector<int> leftWeights, rightWeights;
    auto place = [](std::vector<XCDriverControl*>& column, std::vector<int>& weights, XCDriverControl* box,
                    int weight) {
        // Skipping the weight together with the box keeps both vectors the same length, so each
        // weight still belongs to the box at its position.
        if (!box)
            return;
        column.push_back(box);
        weights.push_back(weight);
    };
    place(left, leftWeights, buildBoxFromTable(kPanadVoltageBox, kind), 2);
    place(left, leftWeights, buildBoxFromTable(kPanadCurrentBox, kind), 2);
    place(left, leftWeights, buildBoxFromTable(kPanadEnergyBoxes[0], kind), 4);
    place(left, leftWeights, buildBoxFromTable(kPanadEnergyBoxes[1], kind), 4);
    place(left, leftWeights, buildBoxFromTable(kPanadDigitalOutputBox, kind), 2);
    place(right, rightWeights, buildBoxFromTable(kPanadPowerBoxes[0], kind), 3);
    place(right, rightWeights, buildBoxFromTable(kPanadPowerBoxes[1], kind), 3);
    place(right, rightWeights, buildBoxFromTable(kPanadDemandBoxes[0], kind), 1);
    place(right, rightWeights, buildBoxFromTable(kPanadDemandBoxes[1], kind), 1);
    place(right, rightWeights, buildBoxFromTable(kPanadAnalogInputBox, kind), 1);
    place(right, rightWeights, buildDifferentialStateBox(kind), 1);
    // Applies to the instantaneous page when just two boxes reached the right column. The empty
    // entry of weight 1 is pushed directly because place would drop a null. The digital inputs box
    // is null for kind 0, so this entry stays last.
    if (kind == 0 && right.size() == 2) {
        right.push_back(nullptr);
        rightWeights.push_back(1);
    }
    place(right, rightWeights, buildDigitalInputsBox(kind), 2);
    // The digital page has no phase columns to head.
    const wchar_t* const labels[] = {L"L1", L"L2", L"L3", L"III"};
    // A share of 36 for the captions and four columns of 16 make up 100. Each column gets a header
    // object of its own, as one control cannot sit in two places.
    XCDriverControl* leftHeader = kind == 3 ? nullptr : buildPhaseHeaderBox(labels, 4, 36, 16);
    XCDriverControl* rightHeader = kind == 3 ? nullptr : buildPhaseHeaderBox(labels, 4, 36, 16);
    return buildTwoColumnPage(left, leftWeights, right, rightWeights, leftHeader, rightHeader, kSizeSymbol0);
}

XCDriverControl* XCViewXmlCreatorPANAD::buildDifferentialStateBox(int kind) {
    const XCWString id = variableId(XCWString(L"STATE"));
    // The text view passes its page kind, so the box appears on the first sheet only; the analog
    // view passes 0 to get it as well.
    if (kind != 0 || !variableExists(XCWString(L"STATE")))
        return nullptr;
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    // Gives the listed states and the default the same font and alignment, so the text does not
    // jump when the state changes.
    auto show = [&](XCDriverControlCondition::SCondition* when, const XCWString& text) {
        condition->addConditionTextFromStrings(when, {text}, kPanadStateFont, 8.0, XCDriverControlFont::Bold,
                                               XCDriverControlFont::Center, XCDriverControlFont::Center, 0,
                                               60);
    };
    for (const PanadState& state : kPanadStates) {
        XCWString text;
        if (state.textId != 0) {
            text = textId(state.textId);
        } else {
            // The language text is data: the safe formatter fills it, so a
            // translation with other conversions is shown, never run.
            XCSafeFormat::Params params{XCSafeFormat::Param::ofInteger(state.first)};
            // The number of arguments follows the entry: the value 1 passes 25 and 50, the value
            // 85 passes 75 alone.
            if (state.second >= 0)
                params.push_back(XCSafeFormat::Param::ofInteger(state.second));
            text = XCSafeFormat::format(getLanguageString(state.languageText), params);
        }
        // The same number is given as both bounds, which narrows the condition to that one value.
        show(condition->addCondition(id.data(), state.value, state.value), text);
    }
    // Without a default text, a value outside the table would have nothing of its own to show.
    show(condition->getDefaultCondition(), textId(kPanadOtherStateText));
    XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addControl(condition, 100, true);
    XCWString caption = getLanguageString(35526);
    caption += L" (";
    caption += getLanguageString(24557);
    caption += L")";
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(caption.data());
    box->layout = layout;
    return box;
}

XCDriverControl* XCViewXmlCreatorPANAD::buildDigitalInputsBox(int kind) {
    if (kind != 3)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    SVariableData group;
    for (int n = 1; n <= 10; ++n) {
        // The group is reused for all ten inputs. Its other fields are overwritten on each pass,
        // but captions are added, so the old one has to be cleared first.
        group.clearTexts();
        group.magnitude = 54;
        group.kind = -1;
        group.firstIndex = group.lastIndex = n;
        group.limits.flags = -1;
        group.addCaptionId(572, n);
        // An input without a value row is skipped before its image is created, so nothing is left
        // over to release.
        XCDriverLayout* valueRow = buildVariableValueRow(group);
        if (!valueRow)
            continue;
        // The meter reports an input at 1 as open: the "off" image.
        const XCWString id = variableId(mnemonic(54, -1, n));
        // The image watches the id made from magnitude 54, kind -1 and index n, the same three
        // values set in the group above. They must change together, or the picture would follow
        // another variable than the number beside it.
        XCDriverControlCondition* image = new XCDriverControlCondition();
        image->addConditionImage(image->addCondition(id.data(), 1.0, 1.0), nullptr,
                                 L"PANAD-digIn-status_off.png", XCDriverControlFont::Center,
                                 XCDriverControlFont::Center, true, true);
        // Any value other than 1 ends up here, not just 0.
        image->addConditionImage(image->getDefaultCondition(), nullptr, L"PANAD-digIn-status_on.png",
                                 XCDriverControlFont::Center, XCDriverControlFont::Center, true, true);
        XCDriverLayout* imageColumn = new XCDriverLayoutVertical(metrics);
        imageColumn->addControl(image, kSizeSymbol1, true);
        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        // The gap between the two parts comes on top of the shares 70 and 30, which already add up
        // to 100.
        row->addOwnedLayout(valueRow, 70);
        row->addGap(kSizeSymbol0);
        row->addOwnedLayout(imageColumn, 30);
        rows.push_back(row);
    }
    return buildLayoutsBox(textId(570).data(), rows, false, -1, true);
}

// Creates all the controls first and then arranges them in rows, from single bars through consumed
// and generated pairs to the energy tables. Every control built here is placed in exactly one row.
void XCViewXmlCreatorPANAD::buildAnalogView(XmlNode* root) {
    XCDriverControl* bars[PanadBarCount];
    for (int i = 0; i < PanadBarCount; ++i)
        bars[i] = buildBarBoxFromTable(kPanadBarBoxes[i]);
    XCDriverControl* pairs[PanadPairCount];
    for (int i = 0; i < PanadPairCount; ++i)
        pairs[i] = buildPairBarBoxFromTable(kPanadPairBoxes[i]);
    XCDriverControl* energies[4];
    // These are the consumed magnitudes of the energy table for the text view; their generated
    // partners there are 35, 39, 45 and 51.
    const int energyMagnitudes[] = {34, 38, 44, 50};
    for (int i = 0; i < 4; ++i)
        energies[i] = buildPhaseEnergyBox(energyMagnitudes[i]);
    XCDriverControl* state = buildDifferentialStateBox(0);

    // Heights in multiples of three and a half font heights, one font
    // height and one standard gap.
    std::vector<AnalogRow> rows;
    // The three numbers count the units named above, in that order: 3, 0 and 5 mean ten and a half
    // font heights plus five gaps.
    rows.push_back({buildRowOfPresent({bars[PanadPhaseVoltage]}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({bars[PanadCurrent], bars[PanadLeakage]}, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent({bars[PanadFrequency], bars[PanadAnalogInput]}, false), 2, 0, 5});
    // A pair row is taller than a row of single bars: 4, 0 and 6 give fourteen font heights and
    // six gaps.
    rows.push_back({buildRowOfPresent({pairs[PanadActive], pairs[PanadCapacitive]}, true), 4, 0, 6});
    rows.push_back({buildRowOfPresent({pairs[PanadInductive], pairs[PanadApparent]}, true), 4, 0, 6});
    // A pair alone in its row gets 50 between two margins of 25, so it is centred instead of
    // stretched.
    rows.push_back({buildPaddedBox(pairs[PanadPf], 25, 50, 25), 4, 0, 6});
    rows.push_back({buildPaddedBox(pairs[PanadDemand], 25, 50, 25), 4, 0, 6});
    // Tables hold lines of text, so their height is counted in single font heights: nine of them
    // and ten gaps.
    rows.push_back({buildRowOfPresent({energies[0], energies[1], energies[2]}, false), 0, 9, 10});
    rows.push_back({buildRowOfPresent({energies[3], state}, false), 0, 9, 10});
    writeAnalogRows(root, rows);
}
