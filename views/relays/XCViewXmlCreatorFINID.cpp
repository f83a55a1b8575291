/*
 * Builds the view document of a relay that both measures and protects: sheets of instant, maximum
 * and minimum values, energies and harmonics, and a protection sheet with leakage bar, state,
 * reconnection counters, outputs, settings and commands. The constant tables feed the inherited
 * table builders, the small helpers after them fill condition widgets, and the member builders
 * nest the boxes in layouts. On the protection sheet the state lamp, the reconnection lamp, their
 * texts and the enabling of both command buttons depend on the variable ST. The support member
 * provides the lamp images and their sizes, and the constructor attaches it to the driver before
 * anything is built.
 */
#include "views/relays/XCViewXmlCreatorFINID.h"

#include <string>
#include <vector>

#include "drivers/relays/XCDriverDeviceFINID.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "views/analysers/AnalyserViewTables.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The tables below stand outside the class, so they need a qualified name for the row, box and
// energy types; member functions reach the same types unqualified.
typedef XCXmlCreatorView FV;
typedef XCDriverControlFont FinidFont;

// The maximum demands; the generated box shares the consumed box's limit
// keys and has no current row.
const FV::RowLayout kFinidDemandRows[5] = {
    {33929, FV::CaptionFixed, 23, FV::MeasurePage, 3, 3, L"MD_AP", 2, false, false},
    {33930, FV::CaptionFixed, 31, FV::MeasurePage, 3, 3, L"MD_VA", 2, false, false},
    {39871, FV::CaptionFixed, 29, FV::MeasurePage, 3, 3, L"MD_IP", 2, false, false},
    {39938, FV::CaptionFixed, 27, FV::MeasurePage, 3, 3, L"MD_CP", 2, false, false},
    {33931, FV::CaptionFixed, 33, FV::MeasurePage, 0, 3, L"MD_A", 2, false, false},
};
// Each row repeats the caption and the limit key of its counterpart above, and its variable number
// is one higher: 23 becomes 24, 31 becomes 32, 29 becomes 30 and 27 becomes 28. Keep the two
// tables in step when a row is added or moved.
const FV::RowLayout kFinidGeneratedDemandRows[4] = {
    {33929, FV::CaptionFixed, 24, FV::MeasurePage, 3, 3, L"MD_AP", 2, false, false},
    {33930, FV::CaptionFixed, 32, FV::MeasurePage, 3, 3, L"MD_VA", 2, false, false},
    {39871, FV::CaptionFixed, 30, FV::MeasurePage, 3, 3, L"MD_IP", 2, false, false},
    {39938, FV::CaptionFixed, 28, FV::MeasurePage, 3, 3, L"MD_CP", 2, false, false},
};

// A box is its caption text id, the pages it belongs to and its rows. These four boxes belong to
// all pages and take their rows from the shared analyser tables, so a change to those rows also
// reaches the other views that use them.
const FV::BoxLayout kFinidVoltageBox = {24560, FV::PageAll, ANALYSER_ROWS(kAnalyserVoltageRows)};
const FV::BoxLayout kFinidCurrentBox = {24510, FV::PageAll, ANALYSER_ROWS(kAnalyserCurrentRows)};
const FV::BoxLayout kFinidPowerBox = {32269, FV::PageAll, ANALYSER_ROWS(kAnalyserPowerRows)};
const FV::BoxLayout kFinidGeneratedPowerBox = {32268, FV::PageAll,
                                               ANALYSER_ROWS(kAnalyserGeneratedPowerRows)};
// The flags name the instant and the maximum page but not the minimum one. buildValuesPage still
// asks for this box with kind 2 and leaves the decision to buildBoxFromTable.
const FV::BoxLayout kFinidDemandBox = {32342, FV::PageInstant | FV::PageMaximum,
                                       ANALYSER_ROWS(kFinidDemandRows)};
const FV::BoxLayout kFinidGeneratedDemandBox = {32343, FV::PageInstant | FV::PageMaximum,
                                                ANALYSER_ROWS(kFinidGeneratedDemandRows)};
// The relay's quadrant variable is QUADRANT (no phase).
const FV::BoxLayout kFinidQuadrantBox = {32962, FV::PageInstant, ANALYSER_ROWS(kCompactQuadrantRows)};

// Variable code, caption id and group text id of each energy: four entries under 32271, then the
// same four captions under 32270 with an N before the code. buildEnergyPage makes both its caption
// and its value column from this one table, so the order here is the order of the lines in both.
const FV::EnergyEntry kFinidEnergies[] = {
    {L"AE", 24500, 32271},  {L"IE", 167, 32271},  {L"CE", 168, 32271},  {L"VAE", 32234, 32271},
    {L"NAE", 24500, 32270}, {L"NIE", 167, 32270}, {L"NCE", 168, 32270}, {L"NVAE", 32234, 32270},
};

// The relay-state image of each ST value: the support image index (1 on,
// 3 off) and the tooltip texts (text ids; 0 the literal " - ").
struct FinidStateImage {
    // Value of ST the entry applies to. The table in buildRelayStateBox has one entry for each
    // value from 0 to 14.
    int state;
    // Image index as support.getImageId counts it. buildRelayStateBox tests for 1 alone and takes
    // the off image for any other number.
    int image;
    // May be empty, in which case the image gets no tooltip. The parts are added one after
    // another, so {33006, 0, 32940} gives the first text, " - " and the last text.
    std::vector<int> tooltip;
};

// A display's texts: text ids, 0 standing for the literal " - ".
std::vector<XCWString> finidTexts(const std::vector<int>& ids) {
    // The order of the ids is kept and an empty list gives an empty result. Because 0 means the
    // separator here, a table that uses 0 for "no text" must be checked by its caller before it
    // comes to this function.
    std::vector<XCWString> out;
    for (int id : ids) {
        if (id == 0) {
            out.push_back(XCWString(L" - "));
            continue;
        }
        XCWString text;
        makeStringIdW(id, text);
        out.push_back(text);
    }
    return out;
}

void finidTooltip(XCDriverControlCondition& widget, XCDriverControlCondition::SDisplay* display,
                  const std::vector<int>& ids) {
    // A null display is accepted so that the result of finidImage or finidText can be passed
    // straight in, even when no condition could be added.
    if (display == nullptr)
        return;
    for (const XCWString& text : finidTexts(ids))
        widget.addDisplayTooltip(display, text.data());
}

XCDriverControlCondition::SDisplay* finidImage(XCDriverControlCondition& widget,
                                               XCDriverControlCondition::SCondition* condition,
                                               const XCWString& imageId) {
    // The null test lets callers nest addCondition, this function and finidTooltip in one
    // expression: a missing condition gives a missing display, and the tooltip step then does
    // nothing.
    if (condition == nullptr)
        return nullptr;
    return widget.addConditionImage(condition, imageId.data(), nullptr, FinidFont::Center, FinidFont::Center,
                                    true, true);
}

XCDriverControlCondition::SDisplay* finidText(XCDriverControlCondition& widget,
                                              XCDriverControlCondition::SCondition* condition,
                                              const std::vector<XCWString>& texts, int style, int align) {
    if (condition == nullptr)
        return nullptr;
    // The texts form one display, so several parts such as a name, a separator and a second name
    // appear together for one condition. The face, the size 8.0, the colour 0 and the mask 60 are
    // fixed here; style and horizontal alignment are left to the caller.
    return widget.addConditionTextFromStrings(condition, texts, L"MS sans serif", 8.0, style, align,
                                              FinidFont::Center, 0, 60);
}

// The language text of id used as a format with two integers.
XCWString finidFormatted(int id, int a, int b) {
    // The language text must hold placeholders for two integers, in the order a, b.
    return XCSafeFormat::format(getLanguageString(id),
                                {XCSafeFormat::Param::ofInteger(a), XCSafeFormat::Param::ofInteger(b)});
}

// The trip delay as the settings box shows it: the two mode codes as
// texts, from 1000 ms on seconds, else milliseconds.
std::vector<XCWString> finidDelayTexts(int delay) {
    // Here the mode codes are 0 and 1, while the delayText helper of the base class uses 1 and 2
    // for the same two texts, so one cannot replace the other. A delay of 0 ms or 1 ms can
    // therefore not be shown as a number.
    if (delay == 0 || delay == 1)
        return finidTexts({delay == 0 ? 32171 : 32148});
    XCWString number;
    // The limit itself counts as seconds: 1000 gives 1 and " s", 1500 gives 1.5 and " s", while
    // 999 stays 999 and " ms". The division by 1000.0 keeps the fraction that an integer division
    // would drop.
    if (delay >= 1000) {
        formatNumber(number, delay / 1000.0, -3, true);
        return {number, XCWString(L" s")};
    }
    formatNumber(number, delay, 0, true);
    return {number, XCWString(L" ms")};
}

// Equal gaps of 50 above and below share the free height, which keeps the widget in the middle of
// the column. The size is handed on unchanged, so the caller decides whether it is a share or a
// fixed height in millimetres, which is negative as in rowHeightMm.
XCDriverLayout* finidCentred(const XCDriverLayoutMetrics* metrics, XCDriverControl* widget, int size) {
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addControl(widget, size, true);
    column->addGap(50);
    return column;
}

} // namespace

XCViewXmlCreatorFINID::XCViewXmlCreatorFINID(XCDriver* driver, const XCDriverLayoutMetrics* layoutMetrics)
    : XCRelayViewKit(driver, layoutMetrics) {
    // The metrics arrive as a pointer to const while attach takes a non-const one, hence the cast.
    // The builders ask support for image ids and sizes, so this has to come before any document is
    // created.
    support.attach(driver, const_cast<XCDriverLayoutMetrics*>(layoutMetrics));
}

XCViewXmlCreatorFINID::~XCViewXmlCreatorFINID() = default;

XCDriverDeviceFINID* XCViewXmlCreatorFINID::finid() const {
    // Gives null when the device is of another type or when there is none. Both callers test for
    // that and go on with a current of 0.0 or a delay of 0, so the protection sheet is still
    // built.
    return dynamic_cast<XCDriverDeviceFINID*>(device);
}

int XCViewXmlCreatorFINID::createXml(XmlDocument& document, const XCWString& type) {
    // Replaces the base class's createXml, which would go to buildDocument; the requested form is
    // passed on unchanged to createModelXml.
    return createModelXml(document, type);
}

void XCViewXmlCreatorFINID::writeModelPrelude(XmlNode* root) {
    // These are the images named in statusImages, from which buildAlarmsBox takes its green and
    // red lamps. The relay's own lamps are a separate set, written by writeImages.
    writeStatusImages(root, statusImages);
}

void XCViewXmlCreatorFINID::writeImages(XmlNode* root) {
    support.writeStatusImages(root);
}

void XCViewXmlCreatorFINID::buildTextView(XmlNode* root) {
    // The images are written before the page that refers to them by id, the same order
    // buildDocument keeps.
    writeImages(root);
    buildChannelsPage(root);
}

void XCViewXmlCreatorFINID::buildChannelsPage(XmlNode* root) {
    // Each entry is a finished page, its tab image and its text id. The initialisers run from left
    // to right, so the pages are built in the order of the tabs.
    const SheetLayout sheets[] = {
        {buildValuesPage(0), L"SYSTEM-var_instant.png", 138},
        {buildValuesPage(1), L"SYSTEM-var_maxim.png", 136},
        {buildValuesPage(2), L"SYSTEM-var_minim.png", 137},
        {buildEnergyPage(), L"SYSTEM-var_energy.png", 181},
        {buildHarmonicsPage(true), L"SYSTEM-var_armonic_voltage.png", 808},
        {buildHarmonicsPage(false), L"SYSTEM-var_armonic_current.png", 809},
        {buildProtectionPage(), L"FINID-var_protection.png", 33895},
    };
    // The 7 is the length of the table above and has to change with it.
    writeTabView(root, buildSheets(sheets, 7), newSpacedResetRow());
}

XCDriverLayout* XCViewXmlCreatorFINID::buildValuesPage(int kind) {
    // Two columns of boxes, each with its share of the height. The kind is 0 for instant, 1 for
    // maximum and 2 for minimum values, and every box gets it, so each builder decides for itself
    // whether it has something to show on that page.
    return buildPhaseColumnsPage({{buildBoxFromTable(kFinidVoltageBox, kind), 4},
                                  {buildBoxFromTable(kFinidCurrentBox, kind), 3},
                                  {buildAlarmsBox(kind), 2},
                                  {buildDigitalOutputsBox(kind), 1}},
                                 {{buildBoxFromTable(kFinidPowerBox, kind), 3},
                                  {buildBoxFromTable(kFinidGeneratedPowerBox, kind), 3},
                                  {buildQuadrantBox(kind), 1},
                                  {buildBoxFromTable(kFinidDemandBox, kind), 3},
                                  {buildBoxFromTable(kFinidGeneratedDemandBox, kind), 2}});
}

XCDriverControl* XCViewXmlCreatorFINID::buildAlarmsBox(int kind) {
    // The lamps belong to the instant page, so for kinds 1 and 2 buildValuesPage passes a null in
    // this place.
    if (kind != 0)
        return nullptr;
    std::vector<XCDriverLayout*> rows;
    addStateLampRows(rows, 368, channelCount, statusImages[StatusGreen], statusImages[StatusRed],
                     kSizeSymbol1);
    // The measure alarm is a row of its own under the channel lamps and is left out when it cannot
    // be built; the box stands without it.
    if (XCDriverLayout* measure = buildMeasureAlarmRow())
        rows.push_back(measure);
    return buildLayoutsBox(textId(35700).data(), rows, false, -1, true);
}

XCDriverLayout* XCViewXmlCreatorFINID::buildMeasureAlarmRow() {
    const XCWString id = reference(L"MEASUREALARM");
    XCDriverControl* label = newDescriptionLabel(id, false);
    // Tested before the condition widget is allocated, so leaving here abandons nothing.
    if (label == nullptr)
        return nullptr;
    XCDriverControlCondition* states = new XCDriverControlCondition();
    const XCWString separator(L" + ");
    // The three texts are fetched once and used again in the combined displays below; 1 and 265,
    // and 1 and 160, are the numbers put into the first two.
    const XCWString current = finidFormatted(37231, 1, 265);
    const XCWString voltage = finidFormatted(37232, 1, 160);
    const XCWString measure = getLanguageString(37233);
    // The value is a sum of bits: 1 the current text, 2 the voltage text, 4 the measure text. So 5
    // = 1 + 4 shows current and measure joined by " + ", and 6 = 2 + 4 voltage and measure. A
    // value of 3 or 7 has no entry and gets the default text.
    const struct {
        int value;
        std::vector<XCWString> texts;
        int style;
    } displays[] = {
        {0, {getLanguageString(37234)}, FinidFont::Normal},
        {1, {current}, FinidFont::Bold},
        {2, {voltage}, FinidFont::Bold},
        {4, {measure}, FinidFont::Bold},
        {5, {current, separator, measure}, FinidFont::Bold},
        {6, {voltage, separator, measure}, FinidFont::Bold},
    };
    for (const auto& display : displays)
        finidText(*states, states->addCondition(id.data(), display.value, display.value), display.texts,
                  display.style, FinidFont::Right);
    // Any other value, bits 0 and 1 together among them.
    finidText(*states, states->getDefaultCondition(), {XCWString(L"Unknown status")}, FinidFont::Normal,
              FinidFont::Right);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addControl(label, 25, true);
    row->addGap(kSizeSymbol1);
    row->addControl(states, 75, true);
    row->addGap(kSizeSymbol1);
    return row;
}

XCDriverControl* XCViewXmlCreatorFINID::buildDigitalOutputsBox(int kind) {
    // This table is local because its row takes channelCount, which is not a compile-time
    // constant. The box layout refers to the array, which lives until the call in the return
    // statement has finished.
    const RowLayout rows[] = {
        {573, CaptionIndexParam, 55, MeasureNone, 1, channelCount, nullptr, -1, false, true}};
    return buildBoxFromTable({571, PageInstant, rows, 1}, kind);
}

XCDriverControl* XCViewXmlCreatorFINID::buildQuadrantBox(int kind) {
    return buildBoxFromTable(kFinidQuadrantBox, kind);
}

XCDriverLayout* XCViewXmlCreatorFINID::buildEnergyPage() {
    const int count = static_cast<int>(sizeof(kFinidEnergies) / sizeof(kFinidEnergies[0]));
    // Empty columns on both sides, two before and two after, keep the caption and the value column
    // in the middle of the page.
    std::vector<XCDriverLayout*> columns = {new XCDriverLayoutVertical(metrics),
                                            new XCDriverLayoutVertical(metrics)};
    // The first pass builds the captions, the second the values, from the same entries and the
    // same count, which makes their lines match. A column that comes back null is skipped, and the
    // empty ones remain.
    for (bool captions : {true, false})
        if (XCDriverLayout* column = buildEnergyColumn(kFinidEnergies, count, 0, captions))
            columns.push_back(column);
    columns.push_back(new XCDriverLayoutVertical(metrics));
    columns.push_back(new XCDriverLayoutVertical(metrics));
    return buildEnergyColumnsPage(columns);
}

XCDriverLayout* XCViewXmlCreatorFINID::buildHarmonicsPage(bool voltage) {
    // The right column stands also without orders above 16.
    return buildHarmonicColumnsPage(voltage ? 57 : 56, 31, 16, true, true);
}

XCDriverLayout* XCViewXmlCreatorFINID::buildProtectionPage() {
    XCDriverDeviceFINID* relay = finid();
    const XCWString leakage = reference(L"AELI");
    const LeakageDisplay display = leakageDisplay(leakage);
    // Without a relay object the threshold is 0.0, and the bar levels, the detected value and the
    // settings box all work from that same number.
    const double threshold = relay != nullptr ? relay->getFiredCurrent() : 0.0;
    XCDriverControlBar* bar =
        newLeakageBar(leakage, display, barLevels(threshold, false, 0.0), -3, 32992, PreAlarmNone, false);

    XCDriverControlBox* state = buildRelayStateBox(threshold);
    XCDriverControlBox* reconnections = buildReconnectionsBox();
    XCDriverControlBox* outputs = buildOutputRelaysBox();
    XCDriverControlBox* settings = buildProtectionSetupBox(threshold, display.unit);
    const XCWString st = reference(L"ST");
    const XCWString rst = reference(L"RST");
    // Both buttons write to RST and are enabled by ST. This one writes 2 without asking for
    // confirmation, in the listed states; the next one writes 1 in state 1 and asks with text
    // 32206 first.
    XCDriverControlForceValues* resetTrip =
        newCommandButton(24544, rst, 2, st, {3, 4, 6, 7, 12, 8, 9}, 32994, 0, FinidFont::Center);
    XCDriverControlForceValues* resetRelay =
        newCommandButton(kDisconnectCommandTextId, rst, 1, st, {1}, 32995, 32206, FinidFont::Center);

    XCDriverLayout* commands = new XCDriverLayoutHorizontal(metrics);
    commands->addControl(resetTrip, 50, true);
    commands->addGap(kSizeSymbol0);
    commands->addControl(resetRelay, 50, true);
    // The four boxes share the height as 20, 50, 15 and 15, which adds up to 100. The command row
    // and the gaps have sizes of their own outside these shares, so a new box needs its share
    // taken from the others.
    XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol1);
    column->addControl(state, 20, true);
    column->addGap(kSizeSymbol1);
    column->addControl(reconnections, 50, true);
    column->addGap(kSizeSymbol1);
    column->addControl(outputs, 15, true);
    column->addGap(kSizeSymbol1);
    column->addControl(settings, 15, true);
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(commands, kSizeSymbol0);
    column->addGap(kSizeSymbol1);
    XCDriverLayout* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addControl(bar, 30, true);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 70);
    page->addGap(kSizeSymbol0);
    return page;
}

XCDriverControlBox* XCViewXmlCreatorFINID::buildRelayStateBox(double threshold) {
    const XCWString st = reference(L"ST");
    // References to ids that support holds, used for the on and off lamps throughout this table.
    const XCWString& on = support.getImageId(1);
    const XCWString& off = support.getImageId(3);
    XCDriverControlCondition* image = new XCDriverControlCondition();
    // States 3 and 4 carry text 32940 and states 6 and 7 text 32941, the same texts that title the
    // first two counter lines of the reconnections box. Within each pair the first tooltip part
    // differs, 33006 against 40003.
    const FinidStateImage images[] = {
        {0, 1, {}},
        {1, 1, {33000}},
        {2, 3, {33015}},
        {5, 3, {33015}},
        {3, 3, {33006, 0, 32940}},
        {6, 3, {33006, 0, 32941}},
        {4, 3, {40003, 0, 32940}},
        {7, 3, {40003, 0, 32941}},
        {8, 3, {33017}},
        {9, 3, {33018}},
        {10, 3, {33017}},
        {11, 3, {33018}},
        {12, 3, {33002}},
        {13, 3, {}},
        {14, 3, {}},
    };
    for (const FinidStateImage& entry : images)
        finidTooltip(*image,
                     finidImage(*image, image->addCondition(st.data(), entry.state, entry.state),
                                entry.image == 1 ? on : off),
                     entry.tooltip);
    // A value of ST outside 0 to 14 shows the on image, without a tooltip.
    finidImage(*image, image->getDefaultCondition(), on);

    XCDriverControlCondition* text = new XCDriverControlCondition();
    // In this table a tooltip of 0 means none, whereas a 0 within texts is the separator " - ".
    const struct {
        int state;
        std::vector<int> texts;
        int tooltip;
    } texts[] = {
        {0, {32935}, 0},
        {1, {32935}, 33000},
        {2, {33001}, 33015},
        {3, {33001, 0, 32940}, 33006},
        {4, {33001, 0, 32940}, 40003},
        {5, {33001}, 33015},
        {6, {33001, 0, 32941}, 33006},
        {7, {33001, 0, 32941}, 40003},
        {8, {33008}, 33017},
        {9, {33009}, 33018},
        {12, {32936}, 33002},
        {13, {33010}, 0},
        {14, {33011}, 0},
    };
    for (const auto& entry : texts) {
        XCDriverControlCondition::SDisplay* display =
            finidText(*text, text->addCondition(st.data(), entry.state, entry.state), finidTexts(entry.texts),
                      FinidFont::Bold, FinidFont::Left);
        // Without this test finidTexts would turn the 0 into a tooltip reading " - ".
        if (entry.tooltip != 0)
            finidTooltip(*text, display, {entry.tooltip});
    }
    finidText(*text, text->getDefaultCondition(), finidTexts({32935}), FinidFont::Bold, FinidFont::Left);

    // The two colour pairs are text and background, below and above the split at twice the
    // threshold: with 0.3 A the second pair applies from about 0.6 A.
    XCDriverControlValue* detected =
        newDetectedValue(reference(L"AELD"), threshold, 32887, {0xFFFFFF, 0x0000FF}, {0xFFFFFF, 0x890089});
    support.addDetectedCondition(detected);

    XCDriverLayout* textColumn = new XCDriverLayoutVertical(metrics);
    textColumn->addGap(50);
    textColumn->addControl(text, kSizeSymbol1, true);
    textColumn->addGap(50);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addOwnedLayout(finidCentred(metrics, image, support.getImageHeight()), support.getImageWidth());
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(textColumn, 50);
    row->addGap(kSizeSymbol0);
    // rowHeightMm is negative, as fixed sizes are, and the cast cuts towards zero: a row of -5
    // gives -6.25 and so a height of -6.
    row->addOwnedLayout(finidCentred(metrics, detected, static_cast<int>(1.25 * rowHeightMm())), 50);
    row->addGap(kSizeSymbol0);
    return newBox(getLanguageString(32896), row);
}

XCDriverControlBox* XCViewXmlCreatorFINID::buildReconnectionsBox() {
    const XCWString st = reference(L"ST");
    const XCWString& grayed = support.getImageId(0);
    const XCWString& onAlarm = support.getImageId(2);
    XCDriverControlCondition* image = new XCDriverControlCondition();
    // The alarm flag picks the first image of a state. States 0 and 1 share the grayed image with
    // the default and differ from it in having a tooltip.
    const struct {
        int state;
        bool alarm;
        int tooltip;
    } images[] = {{1, false, 33000}, {0, false, 33000}, {4, true, 32990},
                  {7, true, 32990},  {3, true, 33006},  {6, true, 33006}};
    for (const auto& entry : images) {
        XCDriverControlCondition::SCondition* condition =
            image->addCondition(st.data(), entry.state, entry.state);
        // Reconnecting (3, 6): the alarm image, then the grayed one.
        const bool both = entry.state == 3 || entry.state == 6;
        finidTooltip(*image, finidImage(*image, condition, entry.alarm ? onAlarm : grayed), {entry.tooltip});
        // The second image goes to the same condition as the first, so it must follow it; both get
        // the same tooltip, since a tooltip belongs to one display and not to the condition.
        if (both)
            finidTooltip(*image, finidImage(*image, condition, grayed), {entry.tooltip});
    }
    finidImage(*image, image->getDefaultCondition(), grayed);

    XCDriverControlCondition* text = new XCDriverControlCondition();
    // A text of 0 stands for an empty display here, not for " - ", which is why the loop below
    // chooses the empty string itself and does not hand the 0 to finidTexts.
    const struct {
        int state;
        int text;
        int tooltip;
    } texts[] = {{0, 0, 33000},     {1, 0, 33000},     {4, 32990, 32990},
                 {7, 32990, 32990}, {3, 32981, 33006}, {6, 32981, 33006}};
    for (const auto& entry : texts)
        finidTooltip(
            *text,
            finidText(*text, text->addCondition(st.data(), entry.state, entry.state),
                      entry.text != 0 ? finidTexts({entry.text}) : std::vector<XCWString>{XCWString(L"")},
                      FinidFont::Bold, FinidFont::Left),
            {entry.tooltip});
    finidText(*text, text->getDefaultCondition(), {XCWString(L"")}, FinidFont::Bold, FinidFont::Left);

    // Gives every cell of the counter table the same font, centring and thin border, so that
    // headings, titles and values look like one grid.
    auto framed = [](XCDriverControl* widget) {
        relayFont(*widget, FinidFont::Normal, FinidFont::Center);
        widget->borderWidth = 1;
        widget->borderColor = 0;
        return widget;
    };
    // An id of 0 makes a cell with no text that still has its border, which fills a place in the
    // grid that has no value.
    auto label = [&](int id) {
        return framed(newLabel({id != 0 ? textId(id) : XCWString(L"")}, 0, FinidFont::Center));
    };
    // The variable is bound by its code under this device and shown as a whole number, with factor
    // and decimals both 0.
    auto counter = [&](const wchar_t* code) {
        XCDriverControlValue* value = new XCDriverControlValue();
        value->setVariable(reference(code).data(), SelectionTypeSet(), 0, 0, false);
        return framed(value);
    };
    auto pair = [&](XCDriverControl* a, XCDriverControl* b) {
        XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
        layout->addControl(a, 50, true);
        layout->addControl(b, 50, true);
        return layout;
    };
    // The title takes the left half and the pair of cells the right half. The heading uses the
    // same halves, so the two columns of counters stand under their own headings.
    auto line = [&](XCDriverControl* title, XCDriverLayout* cells) {
        XCDriverLayout* layout = new XCDriverLayoutHorizontal(metrics);
        layout->addGap(kSizeSymbol0);
        layout->addControl(title, 50, true);
        layout->addOwnedLayout(cells, 50);
        layout->addGap(kSizeSymbol0);
        return layout;
    };

    XCDriverLayout* textColumn = new XCDriverLayoutVertical(metrics);
    textColumn->addGap(50);
    textColumn->addControl(text, kSizeSymbol1, true);
    textColumn->addGap(50);
    XCDriverLayout* stateRow = new XCDriverLayoutHorizontal(metrics);
    stateRow->addOwnedLayout(finidCentred(metrics, image, support.getImageHeight()), support.getImageWidth());
    stateRow->addGap(kSizeSymbol0);
    stateRow->addOwnedLayout(textColumn, 100);
    XCDriverLayout* heading = new XCDriverLayoutVertical(metrics);
    heading->addControl(label(668), 50, true);
    heading->addOwnedLayout(pair(label(32944), label(32943)), 50);
    XCDriverLayout* top = new XCDriverLayoutHorizontal(metrics);
    top->addGap(kSizeSymbol0);
    top->addOwnedLayout(stateRow, 50);
    top->addOwnedLayout(heading, 50);
    top->addGap(kSizeSymbol0);

    // The heights are 40 for the lamp and headings and 20 for each of the three counter lines, 100
    // together. The last line has a single counter, RCTT, so an empty cell keeps it in the second
    // column.
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(top, 40);
    content->addOwnedLayout(line(label(32940), pair(counter(L"RCPD"), counter(L"RCTD"))), 20);
    content->addOwnedLayout(line(label(32941), pair(counter(L"RCPM"), counter(L"RCTM"))), 20);
    content->addOwnedLayout(line(label(32942), pair(label(0), counter(L"RCTT"))), 20);
    content->addGap(kSizeSymbol0);
    return newBox(getLanguageString(32939), content);
}

XCDriverControlBox* XCViewXmlCreatorFINID::buildOutputRelaysBox() {
    // Built whether DOST exists or not.
    const XCWString dost = reference(L"DOST");
    XCDriverControlCondition* outputs = new XCDriverControlCondition();
    relayFont(*outputs, FinidFont::Normal, FinidFont::Center);
    // The value is two bits, one for each output: 1 is the first, 2 the second, and 3 = 1 + 2
    // shows both texts. Any other value falls to the default "?". The texts are literals and do
    // not change with the language.
    const struct {
        int value;
        const wchar_t* text;
    } displays[] = {
        {0, L"Off"},
        {1, L"On Rele \"REC LOCKED\""},
        {2, L"On Rele \"POSITIVE SAVE OUTPUT\""},
        {3, L"On Rele \"REC LOCKED\" , On Rele \"POSITIVE SAVE OUTPUT\""},
    };
    for (const auto& display : displays)
        finidText(*outputs, outputs->addCondition(dost.data(), display.value, display.value),
                  {XCWString(display.text)}, FinidFont::Normal, FinidFont::Center);
    finidText(*outputs, outputs->getDefaultCondition(), {XCWString(L"?")}, FinidFont::Normal,
              FinidFont::Center);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(outputs, 100, true);
    row->addGap(kSizeSymbol0);
    return newBox(getLanguageString(36006), row);
}

XCDriverControlBox* XCViewXmlCreatorFINID::buildProtectionSetupBox(double threshold, const XCWString& unit) {
    XCDriverDeviceFINID* relay = finid();
    // Without a relay object the delay counts as 0, which is shown as text 32171. A delay of 1500
    // makes the label read "td: ", 1.5 and " s".
    std::vector<XCWString> delayTexts = finidDelayTexts(relay != nullptr ? relay->getFiredDelay() : 0);
    XCDriverControlLabel* delay = new XCDriverControlLabel();
    delay->addText(L"td: ");
    for (const XCWString& text : delayTexts)
        delay->addText(text.data());
    relayFont(*delay, FinidFont::Normal, FinidFont::Left);
    delay->addTooltipText(textId(32998).data());
    XCWString amperes;
    formatNumber(amperes, threshold, -3, true);
    // The unit is the one protection page read for the leakage variable; it is empty when that
    // variable does not bind, and the number then stands alone.
    XCDriverControl* current =
        newLabel({XCWString(L"Id: "), amperes, XCWString(L" "), unit}, 32997, FinidFont::Left);
    // The dialog is opened for channel 1, the value its "ch" parameter receives.
    XCDriverControl* dialog = newSetupButton(1, 32996, FinidFont::Center);

    XCDriverLayout* labels = new XCDriverLayoutVertical(metrics);
    labels->addGap(50);
    labels->addControl(current, kSizeSymbol1, true);
    labels->addGap(kSizeSymbol1);
    labels->addControl(delay, kSizeSymbol1, true);
    labels->addGap(50);
    XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(labels, 50);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(finidCentred(metrics, dialog, kSizeSymbol0), 50);
    row->addGap(kSizeSymbol0);
    // The empty caption leaves this box without a title, unlike the other three on the sheet.
    return newBox(XCWString(), row);
}

void XCViewXmlCreatorFINID::buildAnalogView(XmlNode* root) {
    // Kind 0 is the instant page, the one on which both boxes have their place.
    XCDriverControl* outputs = buildDigitalOutputsBox(0);
    XCDriverControl* quadrant = buildQuadrantBox(0);
    // The compact form has a single sheet, the energies, and the 1 passed to buildSheets below is
    // its count. The bar and pair boxes come from shared compact tables, so the protection sheet
    // has no part in this form.
    const SheetLayout sheets[] = {{buildEnergyPage(), L"SYSTEM-var_energy.png", 181}};
    writeCompactAnalogView(root, kCompactBarBoxes, kCompactPairBoxes, outputs, quadrant,
                           buildSheets(sheets, 1));
}
