/*
 * Builds the page of an HUZIX_MODOR relay as a tab with two sheets: live boxes for one or four
 * channels, and the table of recorded trips. The base view kit calls in through buildChannelsPage,
 * and buildTabbedPage then fixes the channel count in m_count before it calls the box builders,
 * which size their layouts by it. Trip settings and records are read from the relay while the page
 * is built, so they are a snapshot. Measurements, lamps and status texts are instead bound to
 * variables by name, through conditions and value widgets. Channel indexes run from 0 in the code,
 * while the variable names count from 1.
 */
#include "views/relays/XCViewXmlCreatorHUZIX_MODOR.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/TextIds.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCDriverControlFont F;

XCWString huzixId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

// A list of text ids; -1 stands for " - " and -2 for " - Error ".
std::vector<XCWString> huzixTexts(std::initializer_list<int> ids) {
    // Keeps the order of the ids, so {33001, -2, 39338} becomes text 33001, " - Error " and text
    // 39338 as three separate strings. An empty list gives an empty vector, as the lamp rows use
    // for their texts.
    std::vector<XCWString> out;
    for (int id : ids)
        out.push_back(id == -1 ? XCWString(L" - ") : (id == -2 ? XCWString(L" - Error ") : huzixId(id)));
    return out;
}

// One status bit of a channel with its image (index of the status images),
// text and tooltip texts.
struct HuzixBit {
    // The number that statusBit appends to the channel's BIT_STATUS name.
    int bit;
    // Read by addLedConditions only; the two text tables fill it with 0 because they show no
    // image.
    int image;
    // An initializer_list does not own its elements. These stay valid because the tables are
    // constants at namespace scope, which keeps the arrays behind them alive; a HuzixBit filled in
    // a function and returned from it would dangle.
    std::initializer_list<int> texts;
    std::initializer_list<int> tooltips;
};

// Image indexes handed to the support object's getImageId. kOn belongs to the default condition,
// kOnAlarm to bit 2 and kOff to the other bits of the lamp table.
const int kOff = 3, kOnAlarm = 2, kOn = 1;

// The lamp, in the order the ranges are added.
const HuzixBit kHuzixLamp[] = {
    {8, kOff, {}, {33017}},
    {4, kOff, {}, {33001, -1, 32165}},
    {5, kOff, {}, {33001, -2, 39338}},
    {6, kOff, {}, {33001, -1, 33018}},
    {2, kOnAlarm, {}, {32297}},
    {1, kOff, {}, {37420}},
    {9, kOff, {}, {33002}},
    {10, kOff, {}, {37421}},
    {7, kOff, {}, {33001, -1, 33008}},
};
// Several bits share the short text 32937, so the tooltip is what tells them apart. Conditions are
// added in row order, and this order differs from the lamp's, with bit 2 last: moving a row
// changes the order of the conditions.
const HuzixBit kHuzixStatusTexts[] = {
    {10, 0, {32937}, {37421}},
    {1, 0, {37420}, {37420}},
    {4, 0, {32937}, {33001, -1, 32165}},
    {5, 0, {32937}, {33001, -2, 39338}},
    {6, 0, {32937}, {33001, -1, 33018}},
    {7, 0, {32937}, {33001, -1, 33008}},
    {8, 0, {32937}, {33017}},
    {9, 0, {32937}, {33002}},
    {2, 0, {32190}, {32297}},
};
// Here the visible text itself names the state, where the status table shows a shared short text
// for most bits.
const HuzixBit kHuzixInformation[] = {
    {1, 0, {37420}, {37420}},
    {10, 0, {37421}, {37421}},
    {8, 0, {33017}, {33017}},
    {9, 0, {33002}, {33002}},
    {7, 0, {33008}, {33008}},
    {4, 0, {32936, -1, 32165}, {33001, -1, 32165}},
    {5, 0, {39338}, {34300, -1, 39338}},
    {2, 0, {32297}, {32297}},
};

void huzixFont(XCDriverControl& widget, const wchar_t* face, double size, int style) {
    widget.setFont(face, size, style, F::Center, F::Center, 0, 60);
}

// The event types' language texts.
XCWString huzixEventType(int type) {
    // The position in this array is the event type, so entries may be added at the end but not
    // reordered. The bound in the return below must grow with them; a type outside 0 to 3, such as
    // 4, gives an empty text and leaves its table cell blank.
    const int texts[] = {37428, 32190, 36643, 33848};
    return type >= 0 && type < 4 ? getLanguageString(texts[type]) : XCWString();
}

// The zones of the AC and DC leakage values: below and above twice the
// threshold.
void huzixPartZones(XCDriverControlValue& value, double scaledThreshold, int tooltipId) {
    // Both flags are needed since each zone passes a text and a background colour. A ZoneEnd zone
    // carries its limit in the second number and a ZoneBegin zone in the first. With a scaled
    // threshold of 30 the first zone ends at 60 and the second begins at 60, leaving no gap
    // between them.
    const int colours = XCDriverControlValue::ZoneTextColor | XCDriverControlValue::ZoneBackColor;
    value.addZone(XCDriverControlValue::ZoneEnd | colours, 0.0, 2.0 * scaledThreshold, 0x0000FF, 0xFFFFFF);
    value.addZone(XCDriverControlValue::ZoneBegin | colours, 2.0 * scaledThreshold, 0.0, 0x890089, 0xFFFFFF);
    value.addTooltipText(huzixId(tooltipId).data());
}

} // namespace

XCViewXmlCreatorHUZIX_MODOR::XCViewXmlCreatorHUZIX_MODOR(XCDriver* driver,
                                                         const XCDriverLayoutMetrics* layoutMetrics)
    : XCRelayViewKit(driver, layoutMetrics), m_count(1) {
    // The cast only drops the const that attach's parameter does not accept; the support object
    // gets the same metrics as the view.
    m_support.attach(driver, const_cast<XCDriverLayoutMetrics*>(layoutMetrics));
}

XCViewXmlCreatorHUZIX_MODOR::~XCViewXmlCreatorHUZIX_MODOR() = default;

// The cast is unchecked, so this view must be created with a driver of this relay type.
XCDriverDeviceHUZIX_MODOR* XCViewXmlCreatorHUZIX_MODOR::relay() const {
    return static_cast<XCDriverDeviceHUZIX_MODOR*>(device);
}

XCWString XCViewXmlCreatorHUZIX_MODOR::statusBit(int i, int bit) const {
    // Takes the channel from 0 and names it from 1: channel 0 with bit 10 gives the BIT_STATUS
    // reference numbered 1, followed by "_10".
    XCWString out = reference(L"BIT_STATUS", i + 1);
    out += L"_";
    out += XCWString(std::to_wstring(bit).c_str());
    return out;
}

void XCViewXmlCreatorHUZIX_MODOR::writeImages(XmlNode* root) {
    m_support.writeStatusImages(root);
}

void XCViewXmlCreatorHUZIX_MODOR::buildChannelsPage(XmlNode* root) {
    buildTabbedPage(root);
}

// Must set m_count before the sheets are built, since the lambda and the box builders read it. Any
// count other than 1 is laid out as the full set of channels.
void XCViewXmlCreatorHUZIX_MODOR::buildTabbedPage(XmlNode* root) {
    // The relay has one channel or four.
    m_count = relay()->getChannelCount() == 1 ? 1 : XCDriverDeviceHUZIX_MODOR::kMaxChannels;
    // Builds the content of one sheet: the boxes first, then a single row or a grid of two by two
    // around them.
    auto sheet = [&](bool events) {
        // Entries from m_count on stay null. The single row uses entry 0 alone, while the grid
        // reads entries 0 to 3 and relies on all of them being filled.
        XCDriverControl* boxes[XCDriverDeviceHUZIX_MODOR::kMaxChannels] = {};
        for (int i = 0; i < m_count; ++i) {
            // On the channel sheet a trip current of 0 selects the inactive box, so
            // buildChannelBox is reached only with a threshold other than zero.
            if (events)
                boxes[i] = buildEventsBox(i);
            else
                boxes[i] = relay()->getChannelSetup(i).tripCurrent != 0 ? buildChannelBox(i)
                                                                        : buildInactiveChannelBox(i);
        }
        XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
        column->addGap(kSizeSymbol0);
        column->addGap(kSizeSymbol1);
        if (m_count == 1) {
            XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
            row->addGap(kSizeSymbol0);
            row->addControl(boxes[0], 100, true);
            // Only the events' row closes with a margin.
            if (events)
                row->addGap(kSizeSymbol0);
            column->addOwnedLayout(row, 100);
        } else {
            // Row 0 takes boxes 0 and 1, row 1 takes boxes 2 and 3.
            for (int r = 0; r < 2; ++r) {
                XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
                row->addGap(kSizeSymbol0);
                row->addControl(boxes[2 * r], 50, true);
                row->addGap(kSizeSymbol0);
                row->addControl(boxes[2 * r + 1], 50, true);
                row->addGap(kSizeSymbol0);
                // Added before the second row only, so the gap separates the two rows.
                if (r == 1)
                    column->addGap(kSizeSymbol1);
                column->addOwnedLayout(row, 50);
            }
        }
        column->addGap(kSizeSymbol1);
        XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(column, 100);
        page->addGap(kSizeSymbol0);
        return page;
    };
    XCDriverControlTab* tab = new XCDriverControlTab();
    const struct {
        bool events;
        const wchar_t* image;
        int captionId;
    } sheets[] = {{false, L"SYSTEM-var_instant.png", 35495}, {true, L"SYSTEM-events_graph.png", 32680}};
    // The array order is the tab order: channels first, then events. Caption and font are set on
    // the sheet that addSheet returns, so they have to follow that call.
    for (const auto& s : sheets) {
        XCDriverControlTab::Sheet* added = tab->addSheet(sheet(s.events), s.image);
        tab->addSheetText(added, textId(s.captionId).data());
        added->font = XCDriverControlFont::viewFont(F::Bold, F::Right, F::Center);
    }
    XCDriverLayoutVertical* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol1);
    page->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    page->addControl(tab, 100, true);
    page->addGap(kSizeSymbol0);
    writeColumnPage(root, page);
}

XCDriverControlBox* XCViewXmlCreatorHUZIX_MODOR::buildChannelBox(int i) {
    const int n = i + 1;
    // A copy, so the bar, its levels and the pre-alarm mode all come from the same reading of the
    // settings.
    const XCDriverDeviceHUZIX_MODOR::ChannelSetup setup = relay()->getChannelSetup(i);
    const XCWString leakage = reference(L"AELI", n);
    const LeakageDisplay display = leakageDisplay(leakage);
    const int mode = setup.recloseMode;
    // Modes 1 and 2 both switch the pre-alarm level on; the bar then shows it as a value in mode 1
    // and as a text in mode 2. Any other mode passes PreAlarmNone.
    const BarLevels levels = barLevels(setup.tripCurrent, mode == 1 || mode == 2, setup.preAlarm);
    XCDriverControlBar* bar =
        newLeakageBar(leakage, display, levels, -3, 32141,
                      mode == 1 ? PreAlarmValue : (mode == 2 ? PreAlarmText : PreAlarmNone), true);
    // The levels are in the stored scale and the widgets below need the displayed one. For
    // example, a threshold of 0.03 with a scale of 1000 is passed on as 30, together with
    // display.unit.
    const double scaled = levels.threshold * display.scale;
    const XCWString command = reference(L"RST", n);
    // Status bit 3 drives both buttons.
    const XCWString latch = statusBit(i, 3);

    XCDriverLayoutHorizontal* buttons = new XCDriverLayoutHorizontal(metrics);
    // Both buttons write the same RST variable, this one 0 and the next one 1. They are tied to
    // opposite values of the latch bit, 1 here and 0 there, so the value lists must stay
    // complementary.
    buttons->addControl(newCommandButton(24544, command, 0.0, latch, {1}, 24544, 0, F::Center), 50, true);
    buttons->addGap(kSizeSymbol0);
    buttons->addControl(
        newCommandButton(kDisconnectCommandTextId, command, 1.0, latch, {0}, 32995, 0, F::Center), 50, true);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    // The pre-alarm is scaled here in the same way as the threshold, because the value zones
    // compare both with the displayed reading. With four channels the boxes are smaller, so the
    // split moves from 80/20 to 70/30 in favour of the settings.
    column->addControl(buildMeasurementBox(i, levels.preAlarm * display.scale, scaled),
                       m_count == 1 ? 80 : 70, true);
    column->addGap(kSizeSymbol0);
    column->addControl(buildSettingsBox(i, scaled, display.unit), m_count == 1 ? 20 : 30, true);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buttons, kSizeSymbol0);
    column->addGap(kSizeSymbol0);
    return newBox(XCWString(), newBarRow(bar, 30, column));
}

XCDriverControlBox* XCViewXmlCreatorHUZIX_MODOR::buildInactiveChannelBox(int i) {
    // The layout takes both numberings: the channel number from 1 and the index from 0.
    XCDriverControlBox* box = newBox(XCWString(), newInactiveLayout(i + 1, i));
    box->addTextCopy(textIdWith(32147, i + 1));
    return box;
}

void XCViewXmlCreatorHUZIX_MODOR::addLedConditions(int i, XCDriverControlCondition* condition) {
    // Each range runs from 1 to 1, so a condition matches when its bit is set. The default
    // condition, filled after the loop, carries the kOn image and text 32935.
    for (const HuzixBit& b : kHuzixLamp)
        addImageDisplay(*condition, condition->addCondition(statusBit(i, b.bit).data(), 1, 1),
                        m_support.getImageId(b.image), huzixTexts(b.tooltips));
    addImageDisplay(*condition, condition->getDefaultCondition(), m_support.getImageId(kOn),
                    {huzixId(32935)});
}

void XCViewXmlCreatorHUZIX_MODOR::addStatusTextConditions(int i, XCDriverControlCondition* condition) {
    // Same matching as the lamp, but with texts instead of images. The default shows text 32935,
    // the one the lamp uses as its default tooltip, so the two agree when no bit is set.
    for (const HuzixBit& b : kHuzixStatusTexts)
        addTextDisplay(*condition, condition->addCondition(statusBit(i, b.bit).data(), 1, 1),
                       huzixTexts(b.texts), huzixTexts(b.tooltips));
    addTextDisplay(*condition, condition->getDefaultCondition(), {huzixId(32935)}, {huzixId(32935)});
}

void XCViewXmlCreatorHUZIX_MODOR::addInformationConditions(int i, XCDriverControlCondition* condition) {
    // No default text is given here, unlike in the lamp and the status text.
    for (const HuzixBit& b : kHuzixInformation)
        addTextDisplay(*condition, condition->addCondition(statusBit(i, b.bit).data(), 1, 1),
                       huzixTexts(b.texts), huzixTexts(b.tooltips));
}

void XCViewXmlCreatorHUZIX_MODOR::setupResidualValue(int i, XCDriverControlValue* value,
                                                     double scaledThreshold, double scaledPreAlarm) {
    const int n = i + 1;
    // The support object counts the channels from 1, hence n and not i.
    m_support.addTrippedCondition(value, n);
    m_support.addPreAlarmCondition(value, n);
    m_support.addLeakageCondition(value, n);
    const int colours = XCDriverControlValue::ZoneTextColor | XCDriverControlValue::ZoneBackColor;
    // Every limit in the value's scale: the threshold's and the pre-alarm's.
    value->addZone(XCDriverControlValue::ZoneEnd | colours, 0.0, 2.0 * scaledThreshold, 0x0000FF, 0xFFFFFF);
    // The zones that have an end are nested. With a threshold of 30 and a pre-alarm of 15 they end
    // at 60, 30 and 15, so a reading of 10 lies under all three; keep the order of the calls,
    // widest first in this example. The last zone begins at 60, where the first one ends.
    value->addZone(XCDriverControlValue::ZoneEnd | colours, 0.0, 2.0 * scaledPreAlarm, 0x04CCFF, 0x000000);
    value->addZone(XCDriverControlValue::ZoneEnd | colours, 0.0, scaledPreAlarm, 0x2CC542, 0x000000);
    value->addZone(XCDriverControlValue::ZoneBegin | colours, 2.0 * scaledThreshold, 0.0, 0x890089, 0xFFFFFF);
}

void XCViewXmlCreatorHUZIX_MODOR::setupAcValue(int i, XCDriverControlValue* value, double scaledThreshold) {
    // The AC and DC parts get the tripped condition but no pre-alarm one, and their zones use the
    // threshold alone.
    m_support.addTrippedCondition(value, i + 1);
    huzixPartZones(*value, scaledThreshold, 37418);
}

void XCViewXmlCreatorHUZIX_MODOR::setupDcValue(int i, XCDriverControlValue* value, double scaledThreshold) {
    m_support.addTrippedCondition(value, i + 1);
    // Same limits as the AC part; only the tooltip differs.
    huzixPartZones(*value, scaledThreshold, 32887);
}

// Creates the widgets and binds them to their variables first, then nests them in rows and
// columns. Both limits must already be in the displayed scale, as buildChannelBox passes them.
XCDriverControlBox* XCViewXmlCreatorHUZIX_MODOR::buildMeasurementBox(int i, double scaledPreAlarm,
                                                                     double scaledThreshold) {
    const int n = i + 1;
    XCDriverControlCondition* lamp = new XCDriverControlCondition();
    addLedConditions(i, lamp);
    XCDriverControlCondition* status = new XCDriverControlCondition();
    addStatusTextConditions(i, status);
    XCDriverControlCondition* information = new XCDriverControlCondition();
    addInformationConditions(i, information);
    // Shared by the residual, AC and DC values, so the three have the same format and font; what
    // differs between them is added afterwards by the setup methods.
    auto value = [&](const XCWString& id) {
        XCDriverControlValue* widget = new XCDriverControlValue();
        widget->setVariable(id.data(), SelectionTypeSet(), 0, 3, false);
        relayFont(*widget, F::Bold, F::Center);
        return widget;
    };
    XCWString residualId = reference(L"AELValue_", n);
    XCDriverControlValue* residual = value(residualId);
    setupResidualValue(i, residual, scaledThreshold, scaledPreAlarm);
    XCDriverControlValue* ac = value(reference(L"AELD_AC", n));
    setupAcValue(i, ac, scaledThreshold);
    XCDriverControlValue* dc = value(reference(L"AELD_DC", n));
    setupDcValue(i, dc, scaledThreshold);
    // A value below its caption: the caption one row high, a small gap.
    auto labelled = [&](XCDriverControl* widget, int captionId) {
        XCDriverControlLabel* caption = new XCDriverControlLabel();
        caption->addText(textId(captionId).data());
        XCDriverLayoutVertical* cell = new XCDriverLayoutVertical(metrics);
        cell->addControl(caption, kSizeSymbol1, true);
        // The literal does not fit a 32-bit signed int, so the cast is explicit and yields
        // -16777222. A negative size like this is a coded one, not a share such as the 100 below.
        cell->addGap(static_cast<int>(0xFEFFFFFA));
        cell->addControl(widget, 100, true);
        return cell;
    };
    // The status image sets the cell size, so the lamp's cell matches its image and the other rows
    // follow the same height.
    const int cellWidth = m_support.getImageWidth();
    const int cellHeight = m_support.getImageHeight();

    XCDriverLayoutHorizontal* lampRow = new XCDriverLayoutHorizontal(metrics);
    lampRow->addGap(10);
    lampRow->addControl(lamp, cellWidth, true);
    lampRow->addGap(kSizeSymbol0);
    lampRow->addControl(status, 80, true);
    lampRow->addGap(10);
    XCDriverLayoutHorizontal* residualRow = new XCDriverLayoutHorizontal(metrics);
    residualRow->addGap(10);
    // The share of 80 equals the two shares of 40 in the row below, which keeps the residual value
    // about as wide as the AC and DC values together.
    residualRow->addOwnedLayout(labelled(residual, 37424), 80);
    residualRow->addGap(10);
    XCDriverLayoutHorizontal* partsRow = new XCDriverLayoutHorizontal(metrics);
    partsRow->addGap(10);
    partsRow->addOwnedLayout(labelled(ac, 37425), 40);
    partsRow->addGap(kSizeSymbol0);
    partsRow->addOwnedLayout(labelled(dc, 37426), 40);
    partsRow->addGap(10);
    XCDriverLayoutVertical* values = new XCDriverLayoutVertical(metrics);
    // Equal gaps above and below keep the two value rows in the middle of the space they are
    // given.
    values->addGap(50);
    values->addOwnedLayout(residualRow, cellHeight);
    values->addGap(kSizeSymbol0);
    values->addOwnedLayout(partsRow, cellHeight);
    values->addGap(50);
    XCDriverLayoutHorizontal* valuesRow = new XCDriverLayoutHorizontal(metrics);
    valuesRow->addGap(kSizeSymbol0);
    valuesRow->addOwnedLayout(values, 100);
    valuesRow->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* informationRow = new XCDriverLayoutHorizontal(metrics);
    informationRow->addGap(kSizeSymbol0);
    informationRow->addControl(information, 100, true);
    informationRow->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* informationBox = new XCDriverLayoutHorizontal(metrics);
    informationBox->addGap(5);
    informationBox->addControl(newBox(textId(37434), informationRow), 90, true);
    informationBox->addGap(5);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    // The four gaps of this column, 25, 5, 10 and 60, add up to 100; change them together.
    column->addGap(25);
    column->addOwnedLayout(lampRow, cellHeight);
    column->addGap(5);
    // Room for the two value rows and the gaps around them. The cast cuts the fraction: an image
    // height of 33 gives 82, of which the rows take 66.
    column->addOwnedLayout(valuesRow, static_cast<int>(cellHeight * 2.5));
    column->addGap(10);
    column->addOwnedLayout(informationBox, cellHeight);
    column->addGap(60);
    XCDriverLayoutVertical* outer = new XCDriverLayoutVertical(metrics);
    outer->addGap(kSizeSymbol0);
    outer->addOwnedLayout(column, 100);
    outer->addGap(kSizeSymbol0);
    XCDriverControlBox* box = newBox(getLanguageString(37422), outer);
    box->setFont(L"Arial", 100.0, F::Normal, F::Left, F::Center, 0, 60);
    return box;
}

XCDriverControlBox* XCViewXmlCreatorHUZIX_MODOR::buildSettingsBox(int i, double scaledThreshold,
                                                                  const XCWString& unit) {
    XCWString threshold;
    // The threshold arrives already scaled, so it matches the unit passed with it and must not be
    // scaled again.
    formatNumber(threshold, scaledThreshold, -3, true);
    const int delay = relay()->getChannelSetup(i).tripDelay;
    XCWString delayText;
    // Delays 1 and 2 are codes with their own texts, not durations. Every other value, 0 included,
    // is printed as a number with "ms".
    if (delay == 1 || delay == 2) {
        delayText = textId(delay == 1 ? 32171 : 32148);
    } else {
        formatNumber(delayText, delay, 0, true);
        delayText += L" ms";
    }
    XCDriverLayoutVertical* labels = newLabelPair(
        newLabel({textId(37423), XCWString(L" : "), threshold, XCWString(L" "), unit}, 32997, F::Left),
        newLabel({textId(851), XCWString(L" : "), delayText}, 32998, F::Left));
    // The channel set-up page counts the channels from 0.
    XCDriverLayoutVertical* buttonColumn = newMiddleColumn(newSetupButton(i, 32996, F::Center), kSizeSymbol0);
    XCDriverLayoutHorizontal* buttonRow = new XCDriverLayoutHorizontal(metrics);
    buttonRow->addGap(30);
    buttonRow->addOwnedLayout(buttonColumn, 50);
    buttonRow->addGap(20);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(labels, 50);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(buttonRow, 50);
    row->addGap(kSizeSymbol0);
    return newBox(XCWString(), row);
}

// The index is unnamed because the records come from one list of the relay, which is not split by
// channel.
XCDriverControlBox* XCViewXmlCreatorHUZIX_MODOR::buildEventsBox(int) {
    // A copy: the polling thread refills the relay's list meanwhile.
    std::vector<XCDriverDeviceHUZIX_MODOR::TripRecord> events = relay()->getTripRecords();
    // Puts the last record of the relay's list at the top. Only the local copy is reversed.
    std::reverse(events.begin(), events.end());
    // Header and records share this builder so that their columns line up. Seven cells of 14 and
    // the two side gaps of 1 make 100, so adding a column means changing the 14.
    auto row = [&](const std::vector<XCWString>& cells, int style) {
        XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
        line->addGap(1);
        for (const XCWString& cell : cells) {
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(cell.data());
            huzixFont(*label, L"Arial", 100.0, style);
            line->addControl(label, 14, true);
        }
        line->addGap(1);
        return line;
    };
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(10);
    std::vector<XCWString> header;
    // The first two captions are for the type and the time; the other five stand above the
    // record's words in their stored order.
    for (int id : {37427, 922, 32141, 35467, 37424, 37425, 37426})
        header.push_back(getLanguageString(id));
    column->addOwnedLayout(row(header, F::Bold), kSizeSymbol1);
    for (const XCDriverDeviceHUZIX_MODOR::TripRecord& event : events) {
        // The relay keeps Unix seconds; any of them is shown, none refused.
        const std::time_t seconds = static_cast<std::time_t>(event.longValue);
        // gmtime_r fills this local structure rather than a shared static one, and it gives UTC,
        // not local time. A stored 0 is shown as 1970/01/01 00:00:00.
        std::tm time = {};
        gmtime_r(&seconds, &time);
        wchar_t when[64];
        // tm_year counts from 1900 and tm_mon from 0, hence the two additions. With a year of four
        // digits the text takes 19 characters, well within the 64 of the buffer.
        std::swprintf(when, 64, L"%04d%ls%02d%ls%02d %02d%ls%02d%ls%02d", time.tm_year + 1900, L"/",
                      time.tm_mon + 1, L"/", time.tm_mday, time.tm_hour, L":", time.tm_min, L":",
                      time.tm_sec);
        std::vector<XCWString> cells = {huzixEventType(event.word0), XCWString(when)};
        // The words are printed as stored, with no scale or unit applied. Their number has to
        // match the five captions after the time, or the cells drift away from the header.
        for (int value : event.words) {
            XCWString number;
            formatNumber(number, value, 0, false);
            cells.push_back(number);
        }
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(row(cells, F::Normal), kSizeSymbol1);
    }
    XCDriverControlForceValues* reset = new XCDriverControlForceValues();
    reset->addText(getLanguageString(37432).data());
    huzixFont(*reset, L"MS Sans serif", 8.0, F::Normal);
    // RSTEVENT is referenced without a channel number, so the button writes 1 to the same variable
    // whichever box it is in.
    reset->addVariable(reference(L"RSTEVENT").data(), 1.0, true);
    reset->addTooltipText(getLanguageString(37432).data());
    XCDriverLayoutHorizontal* resetRow = new XCDriverLayoutHorizontal(metrics);
    resetRow->addGap(30);
    resetRow->addControl(reset, 40, true);
    resetRow->addGap(30);
    // This gap of 70 pushes the button towards the bottom of the box; with the 10 at the top and
    // the 20 below it makes 100.
    column->addGap(70);
    column->addOwnedLayout(resetRow, kSizeSymbol0);
    column->addGap(20);
    return newBox(XCWString(), column);
}
