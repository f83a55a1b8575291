// The BOKOS view's alarm boxes, shared by both forms: one box per alarm of
// the device's set-up (the regulator alarms 0 to 8, the special alarms 9 and
// 10 with a state per step channel, or a notice for an alarm whose output
// is off) and the boxes of the device's special and relay alarm states; and
// the state widgets the view's pages share.

#include <algorithm>
#include <string>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/SelectionTypeSet.h"
#include "views/filters/XCViewXmlCreatorBOKOS.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlImage.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The face of the condition texts (the lower-case "s" is the system's own).
const wchar_t kBokosConditionFace[] = L"MS sans serif";
const wchar_t kBokosViewFace[] = L"MS Sans serif";

// Per alarm: the language texts of the full and of the notice box, and the
// factor of the regulator alarms' thresholds (the special alarms have none).
struct BokosAlarmRow {
    // The full caption titles the boxes with limits and state, the notice caption the box shown
    // for an alarm whose output is off. The two differ only for alarm 1.
    int fullCaption;
    int noticeCaption;
    // Multiplies both thresholds of the record before they reach the limit bar: with 0.1, a stored
    // maximum of 500 is drawn as 50.
    double factor;
};
// The alarm number is the index, so the row order is fixed: 0 to 8 are the regulator alarms, 9 and
// 10 the special ones. The factors in the last two rows are not read, because buildSpecialAlarmBox
// passes 1.0 itself.
const BokosAlarmRow kBokosAlarmRows[XCViewXmlCreatorBOKOS::kAlarmCount] = {
    {32750, 32750, 1.0}, {34792, 24560, 1.0}, {34752, 34752, 0.1}, {34753, 34753, 1.0},
    {34754, 34754, 0.1}, {34755, 34755, 1.0}, {34756, 34756, 1.0}, {32961, 32961, 0.01},
    {34757, 34757, 1.0}, {34722, 34722, 1.0}, {34723, 34723, 1.0},
};
// The special alarms: their word and unit.
const wchar_t* const kSpecialBase[2] = {L"ALARM_LEAKAGE", L"ALARM_LOSTIC"};
// Both special tables are indexed by alarm number minus 9, so entry 0 belongs to alarm 9 and entry
// 1 to alarm 10.
const wchar_t* const kSpecialUnit[2] = {L"mA", L"%"};

// The magnitude of regulator alarm i in the mnemonic builder.
const uint32_t kFirstAlarmMagnitude = 240;

// Builds the variable name of one part of a regulator alarm. The boxes use part 0 for the value, 1
// for the output state and 3 for the date. Alarm 8 gives magnitude 240 + 8 = 248.
XCWString alarmName(int i, int part) {
    XCWString name;
    buildRegulatorAlarmMnemonic(name, kFirstAlarmMagnitude + static_cast<uint32_t>(i), part);
    return name;
}

// Precondition: i is 9 or 10, since i - 9 indexes a table of two. The format receives the base
// word and then the channel: alarm 10 with channel 3 and "%ls_C%d_VALUE" gives
// ALARM_LOSTIC_C3_VALUE. A format without %d, such as "%ls_OUT", ignores the channel, and its
// callers pass 0. The longest names built here have 23 characters, well within the buffer of 64.
XCWString specialName(int i, const wchar_t* format, int channel) {
    wchar_t text[64];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), format, kSpecialBase[i - 9], channel);
    return XCWString(text);
}

// Box captions come through here, while the texts inside the widgets use the view's textId. It is
// a free function so that bokosStateBox, which is not a member, can use it too.
XCWString bokosLanguageText(int id) {
    return getLanguageString(id);
}

} // namespace

// ------------------------------------------------------------- widgets

XCDriverControl* XCViewXmlCreatorBOKOS::newLabelText(const XCWString& text, int style,
                                                     int horizontalAlign) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(text.data());
    label->setFont(kBokosViewFace, 8.0, style, horizontalAlign, XCDriverControlFont::Center, 0, 60);
    return label;
}

// Adds one range [begin, end] on the variable and the image shown while the value lies in it.
// Equal bounds select a single value.
void XCViewXmlCreatorBOKOS::addStateImage(XCDriverControlCondition& condition, const XCWString& id,
                                          double begin, double end, const XCWString& image, int tooltip,
                                          int horizontalAlign) {
    XCDriverControlCondition::SDisplay* display =
        condition.addConditionImage(condition.addCondition(id.data(), begin, end), image.data(), nullptr,
                                    horizontalAlign, XCDriverControlFont::Center, true, true);
    // A tooltip of 0 means none; buildSpecialCurrentBox relies on this. The tooltip hangs on the
    // display, so it is skipped when no display came back.
    if (display && tooltip)
        condition.addDisplayTooltip(display, textId(tooltip).data());
}

// Sets the image for values that none of the condition's ranges covers. It carries no tooltip.
void XCViewXmlCreatorBOKOS::addDefaultImage(XCDriverControlCondition& condition, const XCWString& image,
                                            int horizontalAlign) {
    condition.addConditionImage(condition.getDefaultCondition(), image.data(), nullptr, horizontalAlign,
                                XCDriverControlFont::Center, true, true);
}

// Here 0 is green and 1 upwards is red. newOutputStateImage counts differently (1 green, 2 red),
// so the two lamps cannot stand in for each other even though they use the same images.
XCDriverControl* XCViewXmlCreatorBOKOS::newStepStateImage(int n, int horizontalAlign) {
    // The name is composed from the step number: step 3 reads C3ST.
    const XCWString id = variableId(XCWString((L"C" + std::to_wstring(n) + L"ST").c_str()));
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    addStateImage(*condition, id, 0, 0, supportVariables.getGreenImageId(), 32180, horizontalAlign);
    // The range is open upwards, so a state of 2 still lights the red lamp. newStepStateText
    // matches exact values and shows its default text, 32149, for that same 2.
    addStateImage(*condition, id, 1, 2147483647.0, supportVariables.getRedImageId(), 32179, horizontalAlign);
    // Reached by values outside both ranges, for example a negative state.
    addDefaultImage(*condition, supportVariables.getGrayedImageId(), horizontalAlign);
    return condition;
}

// Shared by the state texts and the captions. The texts array and the default id are read only
// during the call, so callers can pass local arrays and the address of a local variable.
XCDriverControl* XCViewXmlCreatorBOKOS::newTextCondition(const XCWString& id, const ValueText* texts,
                                                         size_t count, const int* defaultTextId,
                                                         int horizontalAlign) {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    // Text id 0 is turned into an empty string here and never looked up in the language table.
    // That lets a caller blank the widget at a chosen value.
    auto show = [&](XCDriverControlCondition::SCondition* when, int text) {
        condition->addConditionTextFromStrings(when, {text ? textId(text) : XCWString(L"")},
                                               kBokosConditionFace, 8.0, XCDriverControlFont::Bold,
                                               horizontalAlign, XCDriverControlFont::Center, 0, 60);
    };
    // Begin and end are the same value, so each entry matches that value alone and anything
    // between two entries falls to the default.
    for (size_t k = 0; k < count; ++k)
        show(condition->addCondition(id.data(), texts[k].value, texts[k].value), texts[k].textId);
    // A null pointer leaves the default condition without a text, while a pointer to 0 adds an
    // explicitly empty one. Both kinds of call occur in this code.
    if (defaultTextId)
        show(condition->getDefaultCondition(), *defaultTextId);
    return condition;
}

XCDriverControl* XCViewXmlCreatorBOKOS::newStepStateText(int n) {
    const XCWString id = variableId(XCWString((L"C" + std::to_wstring(n) + L"ST").c_str()));
    // The text ids pair with the lamp colours throughout these widgets: 32179 goes with red, 32180
    // with green and 32149 with grey. Changing a value here without the matching image would make
    // lamp and text disagree.
    const ValueText texts[] = {{1, 32179}, {0, 32180}};
    const int otherwise = 32149;
    return newTextCondition(id, texts, 2, &otherwise, XCDriverControlFont::Left);
}

// Used for the output state of the regulator alarms and for the channel values of the special
// alarms, which share the coding 1 green, 2 red. A value of 0 shows the grey image.
XCDriverControl* XCViewXmlCreatorBOKOS::newOutputStateImage(const XCWString& id, int horizontalAlign) {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    addStateImage(*condition, id, 1, 1, supportVariables.getGreenImageId(), 32262, horizontalAlign);
    addStateImage(*condition, id, 2, 2, supportVariables.getRedImageId(), 32264, horizontalAlign);
    addDefaultImage(*condition, supportVariables.getGrayedImageId(), horizontalAlign);
    return condition;
}

// Draws three zones of equal width, with the permitted range in the middle. A maximum of 500 and a
// minimum of 100 with factor 0.1 give high 50, low 10 and span 40, so the zones run from -30 to
// 10, 10 to 50 and 50 to 90.
XCDriverControl* XCViewXmlCreatorBOKOS::newLimitBar(const SAlarmRecord& record, double factor,
                                                    const XCWString& unit) {
    const double high = record.max * factor;
    // The lower limit is capped at the upper one, so the span never becomes negative. With a
    // minimum above the maximum both limits coincide, the span is 0 and the zones shrink to a
    // point.
    const double low = std::min(record.min * factor, high);
    const double span = high - low;
    XCDriverControlBar* bar = new XCDriverControlBar();
    bar->orientation = 1;
    bar->barType = 0;
    setValueFont(*bar);
    bar->addText(unit.data());
    // The mask names both bounds and the three colours, matching the five values handed to
    // addZone.
    const int all = XCDriverControlBar::ZoneBegin | XCDriverControlBar::ZoneEnd |
                    XCDriverControlBar::ZoneBarColor | XCDriverControlBar::ZoneTextColor |
                    XCDriverControlBar::ZoneBackColor;
    bar->addZone(all, low - span, low, 0x0000FF, 0x000000, 0xFFFFFF);
    bar->addZone(all, low, high, 0x00FF00, 0x000000, 0xFFFFFF);
    bar->addZone(all, high, high + span, 0x0000FF, 0x000000, 0xFFFFFF);
    // The two limits are marked on the bar itself; the tooltip below repeats them as numbers with
    // their captions.
    bar->addAnnotationWithText(low, low, 1, 16);
    bar->addAnnotationWithText(high, high, 1, 16);
    const struct {
        int captionId;
        double value;
    } lines[] = {{627, high}, {626, low}};
    bar->addTooltipText(L"<HTML>");
    for (const auto& line : lines) {
        // The upper limit is listed first, and the line break goes in front of the lower one,
        // recognised by its caption id. Reordering the lines or changing that id moves the break.
        if (line.captionId == 626)
            bar->addTooltipText(L"<BR>");
        bar->addTooltipText(textId(line.captionId).data());
        bar->addTooltipText(L" = ");
        bar->addTooltipNumberText(line.value, -3, false, 0, 0);
        // Without a unit the separating space is left out as well, so the number ends the line.
        if (!unit.isEmpty()) {
            bar->addTooltipText(L" ");
            bar->addTooltipText(unit.data());
        }
    }
    bar->addTooltipText(L"</HTML>");
    return bar;
}

// Only output 2 gives "NC"; any other value, 0 included, reads "NO". An alarm whose output is off
// is meant to get the notice box, which has no contact label.
XCDriverControl* XCViewXmlCreatorBOKOS::newContactLabel(const SAlarmRecord& record) const {
    return newLabelText(XCWString(record.output == 2 ? L"NC" : L"NO"), XCDriverControlFont::Bold,
                        XCDriverControlFont::Center);
}

// The image ids are copied from members, so these must be filled before a box is built. Only the
// switched-on relay has a tooltip.
XCDriverControl* XCViewXmlCreatorBOKOS::newRelayImage(const SAlarmRecord& record) const {
    XCDriverControlImage* image = new XCDriverControlImage();
    if (record.relay == 1) {
        image->imageId = relayOnImageId;
        image->addTooltipText(textId(34768).data());
    } else {
        image->imageId = relayOffImageId;
    }
    return image;
}

// ------------------------------------------------------------- boxes

XCDriverControl* XCViewXmlCreatorBOKOS::buildRegulatorAlarmBox(int i) {
    if (i < 0 || i > 8)
        return nullptr;
    // Value and output state are separate variables of the same alarm: the value drives the
    // captions, the number and the date, the output state drives the lamp and its text.
    const XCWString valueId = variableId(alarmName(i, 0));
    const XCWString outId = variableId(alarmName(i, 1));
    XCWString unit;
    // This call both fetches the unit for the bar and tests that the device has the value
    // variable. It stands before the first allocation, so the null return leaves no half-built
    // widgets behind.
    if (!variableUnit(valueId, unit))
        return nullptr;
    // The record's valid flag is not tested here. Choosing between no box, the notice and this box
    // is the caller's job; a record still at its defaults would give both limits as 0, "NO" and
    // the relay-off image.
    const SAlarmRecord& record = alarms[i];
    XCDriverLayout* left = new XCDriverLayoutVertical(metrics);
    left->addControl(newLimitBar(record, kBokosAlarmRows[i].factor, unit), 100, true);
    left->addControl(newContactLabel(record), kSizeSymbol1, true);

    // No default text is passed, so an output state other than 0, 1 or 2 shows the lamp in grey
    // with no text beside it.
    const ValueText outputTexts[] = {{2, 32179}, {1, 32180}, {0, 32149}};
    XCDriverLayout* state = new XCDriverLayoutHorizontal(metrics);
    state->addControl(newOutputStateImage(outId, XCDriverControlFont::Center),
                      supportVariables.getImageWidth(), true);
    state->addGap(kSizeSymbol0);
    state->addControl(newTextCondition(outId, outputTexts, 3, nullptr, XCDriverControlFont::Center), 100,
                      true);
    state->addGap(kSizeSymbol0);
    state->addControl(newRelayImage(record), indicatorWidth, true);

    // The value of 1000 leaves both captions empty; the value and the date
    // are shown over the whole range either side of it.
    const ValueText blankAtThousand[] = {{1000, 0}};
    const int valueCaption = 34759;
    const int dateCaption = 34760;
    // Captures valueId by reference and is used only inside this method. It is applied to the
    // value and the date alike, so both follow the alarm's value.
    auto boundedByValue = [&](XCDriverControlValue* widget) {
        widget->addCondition(valueId.data(), -2147483648.0, 1000);
        widget->addCondition(valueId.data(), 1000, 2147483647.0);
    };
    XCDriverControlValue* value = static_cast<XCDriverControlValue*>(newValueWidget(valueId, 0, nullptr));
    setCentredValueFont(*value);
    boundedByValue(value);
    // The date is read from its own variable (part 3), but its conditions test the value's
    // variable. It therefore appears according to the value, as its caption does.
    XCDriverControlValue* date = new XCDriverControlValue();
    date->displayType = 64;
    date->setVariable(variableId(alarmName(i, 3)).data(), SelectionTypeSet(), 0, 3, false);
    setCentredValueFont(*date);
    boundedByValue(date);

    XCDriverLayout* right = new XCDriverLayoutVertical(metrics);
    // The plain gaps of this column add up to 100 (20 + 50 + 10 + 20) and divide the height left
    // by the status row and the four text rows. A changed gap should be balanced by another.
    right->addGap(20);
    // The taller of the status image and the indicator (the smaller encoded
    // value).
    right->addOwnedLayout(state, std::min(supportVariables.getImageHeight(), indicatorHeight));
    right->addGap(50);
    right->addControl(
        newTextCondition(valueId, blankAtThousand, 1, &valueCaption, XCDriverControlFont::Center),
        kSizeSymbol1, true);
    right->addControl(value, kSizeSymbol1, true);
    right->addGap(10);
    right->addControl(
        newTextCondition(valueId, blankAtThousand, 1, &dateCaption, XCDriverControlFont::Center),
        kSizeSymbol1, true);
    right->addControl(date, kSizeSymbol1, true);
    right->addGap(20);

    // Two halves of 50 with a symbol-sized margin before, between and after them.
    XCDriverLayout* content = new XCDriverLayoutHorizontal(metrics);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(left, 50);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(right, 50);
    content->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(bokosLanguageText(kBokosAlarmRows[i].fullCaption).data());
    box->layout = content;
    return box;
}

// Builds one column per step channel first, because their number decides both whether there is a
// box and how wide a column is. The limit bar, contact and relay image from the record are then
// placed to the left of them.
XCDriverControl* XCViewXmlCreatorBOKOS::buildSpecialAlarmBox(int i) {
    if (i != 9 && i != 10)
        return nullptr;
    std::vector<XCDriverLayout*> channels;
    // The SHUT text knows 1 and 2; any other value shows an empty text, so the row keeps its place
    // in the column.
    const ValueText tripTexts[] = {{1, 32221}, {2, 32222}};
    const int empty = 0;
    for (int c = 1; c <= 16; ++c) {
        const XCWString valueId = variableId(specialName(i, L"%ls_C%d_VALUE", c));
        // The first missing channel ends the search, so channels must be numbered without gaps:
        // with C1, C2 and C4 present only two columns appear. Without C1 the list stays empty and
        // the method returns null, having allocated nothing.
        if (!variableExists(specialName(i, L"%ls_C%d_VALUE", c)))
            break;
        XCDriverLayout* column = new XCDriverLayoutVertical(metrics);
        // Equal gaps of 50 above and below keep the channel's three rows in the vertical middle.
        column->addGap(50);
        column->addControl(newLabelText(XCWString((L"C" + std::to_wstring(c)).c_str()),
                                        XCDriverControlFont::Bold, XCDriverControlFont::Center),
                           kSizeSymbol1, true);
        column->addGap(kSizeSymbol0);
        column->addControl(newOutputStateImage(valueId, XCDriverControlFont::Center),
                           supportVariables.getImageHeight(), true);
        column->addGap(kSizeSymbol0);
        column->addControl(newTextCondition(variableId(specialName(i, L"%ls_C%d_SHUT", c)), tripTexts, 2,
                                            &empty, XCDriverControlFont::Center),
                           kSizeSymbol1, true);
        column->addGap(50);
        channels.push_back(column);
    }
    if (channels.empty())
        return nullptr;
    // At least 1 because of the return above, so the division is defined, and at most 16 because
    // of the loop, so a column gets no less than 6.
    const int k = static_cast<int>(channels.size());
    const int v = 100 / k;
    // The integer division leaves a remainder, which becomes the outer margins so that the shares
    // still add up to 100. With 16 channels v is 6 and w is 4, giving 2 on either side.
    const int w = 100 - k * v;
    XCDriverLayout* channelRow = new XCDriverLayoutHorizontal(metrics);
    // Half of the remainder, rounded down, goes to the left. With 3 channels v is 33 and w is 1,
    // so there is no left gap and the right one takes the whole 1.
    if (w / 2 > 0)
        channelRow->addGap(w / 2);
    for (int c = 0; c < k; ++c) {
        // Separators stand only between columns, so k channels have k - 1 of them.
        if (c > 0)
            channelRow->addGap(kSizeSymbol0);
        channelRow->addOwnedLayout(channels[static_cast<size_t>(c)], v);
    }
    // Takes what the left margin did not, so an odd remainder puts the larger part on the right.
    if (w - w / 2 > 0)
        channelRow->addGap(w - w / 2);

    XCDriverLayout* part = new XCDriverLayoutVertical(metrics);
    part->addGap(kSizeSymbol0);
    // Only alarm 9 has a line of output and state texts under its channels, in a share of 15
    // against 85. For alarm 10 the channel row takes the whole 100.
    if (i == 9) {
        const ValueText outputTexts[] = {{0, 35128}, {1, 35129}, {2, 35130}, {3, 35131}};
        const ValueText stateTexts[] = {{1, 35132}, {2, 35133}, {3, 35134}};
        XCDriverLayout* texts = new XCDriverLayoutHorizontal(metrics);
        texts->addGap(kSizeSymbol0);
        // The two texts meet at the middle of the line: the first is aligned right in the left
        // half, the second left in the right half. Values not in the tables show as empty.
        texts->addControl(newTextCondition(variableId(specialName(i, L"%ls_OUT", 0)), outputTexts, 4, &empty,
                                           XCDriverControlFont::Right),
                          50, true);
        texts->addGap(kSizeSymbol0);
        texts->addControl(newTextCondition(variableId(specialName(i, L"%ls_LITERAL", 0)), stateTexts, 3,
                                           &empty, XCDriverControlFont::Left),
                          50, true);
        texts->addGap(kSizeSymbol0);
        part->addOwnedLayout(channelRow, 85);
        part->addGap(kSizeSymbol0);
        part->addOwnedLayout(texts, 15);
    } else {
        part->addOwnedLayout(channelRow, 100);
    }
    part->addGap(kSizeSymbol0);

    // As in the regulator box, the record is taken as it stands, without testing its valid flag.
    const SAlarmRecord& record = alarms[i];
    const XCWString unit(kSpecialUnit[i - 9]);
    XCDriverLayout* barColumn = new XCDriverLayoutVertical(metrics);
    // The special thresholds are shown unscaled, and the unit comes from the table of special
    // units, not from a variable.
    barColumn->addControl(newLimitBar(record, 1.0, unit), 100, true);
    barColumn->addControl(newContactLabel(record), kSizeSymbol1, true);
    // The relay image gets its width from this row and its height from the column around it, whose
    // equal gaps centre it vertically.
    XCDriverLayout* relayRow = new XCDriverLayoutHorizontal(metrics);
    relayRow->addControl(newRelayImage(record), indicatorWidth, true);
    XCDriverLayout* relayColumn = new XCDriverLayoutVertical(metrics);
    relayColumn->addGap(50);
    relayColumn->addOwnedLayout(relayRow, indicatorHeight);
    relayColumn->addGap(50);

    XCDriverLayout* content = new XCDriverLayoutHorizontal(metrics);
    content->addGap(kSizeSymbol0);
    // The shares of bar, relay and channels add up to 100 (10 + 10 + 80), leaving most of the
    // width to the channels.
    content->addOwnedLayout(barColumn, 10);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(relayColumn, 10);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(part, 80);
    content->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(bokosLanguageText(kBokosAlarmRows[i].fullCaption).data());
    box->layout = content;
    return box;
}

// Reads neither the alarm's record nor any device variable. It only needs a valid index for the
// caption, so it can be built even where the value variable is absent.
XCDriverControl* XCViewXmlCreatorBOKOS::buildAlarmNoticeBox(int i) {
    if (i < 0 || i >= kAlarmCount)
        return nullptr;
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    // The notice hangs on the default condition and no other condition is added, so it shows
    // without depending on a value.
    XCDriverControlCondition::SCondition* always = condition->getDefaultCondition();
    const std::vector<XCWString> notice = {XCWString(L"<HTML><DIV ALIGN=\"CENTER\">"), textId(32053),
                                           XCWString(L"<BR>"), textId(32034), XCWString(L"</DIV></HTML>")};
    const std::vector<XCWString> blank = {XCWString(L" ")};
    // Passes 0 to 2 add the notice and pass 3 a blank, so the one condition holds four texts in
    // this order, the last of them blank.
    for (int k = 0; k < 4; ++k)
        condition->addConditionTextFromStrings(always, k < 3 ? notice : blank, L"Arial", 100.0,
                                               XCDriverControlFont::Bold, XCDriverControlFont::Center,
                                               XCDriverControlFont::Center, 0x0000C8, 60);
    XCDriverLayout* content = new XCDriverLayoutVertical(metrics);
    content->addControl(condition, 100, true);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(bokosLanguageText(kBokosAlarmRows[i].noticeCaption).data());
    box->layout = content;
    return box;
}

namespace {

// A box (caption: a language text) holding [margin, left 50 %, margin,
// right 50 %, margin], or the right part alone at 100 %.
XCDriverControl* bokosStateBox(const XCDriverLayoutMetrics* metrics, int captionId, XCDriverControl* left,
                               XCDriverControl* right) {
    XCDriverLayout* content = new XCDriverLayoutHorizontal(metrics);
    content->addGap(kSizeSymbol0);
    if (left) {
        content->addControl(left, 50, true);
        content->addGap(kSizeSymbol0);
    }
    // The right control is required and used without a test; only the left one may be null.
    content->addControl(right, left ? 50 : 100, true);
    content->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->addText(bokosLanguageText(captionId).data());
    box->layout = content;
    return box;
}

} // namespace

// The box is built for the variable the device has, and its condition reads
// that same variable: a condition on another name would never hold.
XCDriverControl* XCViewXmlCreatorBOKOS::buildSpecialLeakageBox() {
    const XCWString name(L"ALARM_SPECIAL_LEAKAGE");
    if (!variableExists(name))
        return nullptr;
    // Unlike the other two state boxes, this one has no lamp, so its text takes the full width.
    const ValueText texts[] = {{0, 35104}, {1, 35105}};
    const int otherwise = 35106;
    return bokosStateBox(
        metrics, 35103, nullptr,
        newTextCondition(variableId(name), texts, 2, &otherwise, XCDriverControlFont::Center));
}

// The coding is that of the alarm outputs (1 green, 2 red), but the images are built here without
// tooltips and aligned right, so that lamp and text meet at the middle of the box.
XCDriverControl* XCViewXmlCreatorBOKOS::buildSpecialCurrentBox() {
    if (!variableExists(XCWString(L"ALARM_SPECIAL_CURRENT")))
        return nullptr;
    const XCWString id = variableId(XCWString(L"ALARM_SPECIAL_CURRENT"));
    XCDriverControlCondition* image = new XCDriverControlCondition();
    addStateImage(*image, id, 2, 2, supportVariables.getRedImageId(), 0, XCDriverControlFont::Right);
    addStateImage(*image, id, 1, 1, supportVariables.getGreenImageId(), 0, XCDriverControlFont::Right);
    addDefaultImage(*image, supportVariables.getGrayedImageId(), XCDriverControlFont::Right);
    const ValueText texts[] = {{2, 32179}, {1, 32180}};
    const int otherwise = 32149;
    return bokosStateBox(metrics, 35102, image,
                         newTextCondition(id, texts, 2, &otherwise, XCDriverControlFont::Left));
}

// There is no variableExists test as in the two boxes above: the caller gets a box in every case
// and need not handle null.
XCDriverControl* XCViewXmlCreatorBOKOS::buildAlarmRelayBox() {
    const XCWString id = variableId(XCWString(L"ALARM_RELAY"));
    XCDriverControlCondition* image = new XCDriverControlCondition();
    // The relay state counts from 0 (0 green, 1 red), so newOutputStateImage, which expects 1 and
    // 2, does not fit. The tooltips still match its colours: 32264 for red and 32262 for green.
    addStateImage(*image, id, 1, 1, supportVariables.getRedImageId(), 32264, XCDriverControlFont::Right);
    addStateImage(*image, id, 0, 0, supportVariables.getGreenImageId(), 32262, XCDriverControlFont::Right);
    addDefaultImage(*image, supportVariables.getGrayedImageId(), XCDriverControlFont::Right);
    const ValueText texts[] = {{1, 32179}, {0, 32180}};
    const int otherwise = 32149;
    return bokosStateBox(metrics, 34767, image,
                         newTextCondition(id, texts, 2, &otherwise, XCDriverControlFont::Left));
}
