/*
 * Turns one read of the relay's protection settings into the boxes of a set-up page. readChannel
 * fills m_config, and the build methods then take their codes out of it through configValue, so
 * they need a successful read first. buildChannel makes the threshold box; wrapChannelBox adds the
 * delay box and picks the remaining boxes by model variant. Trip current and delay become lists,
 * the other settings plain labels. Methods that call relay() while building do not test it for
 * null, because readChannel has already turned down a driver of another type.
 */
#include "selections/XCReadChannelSetupXmlCreatorLIJIS.h"

#include <cwchar>
#include <vector>

#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

// The position in this table is both the firedCurrent code and the value of the list option, so
// moving or inserting a row changes what a code means. Code 2, for instance, is 0.3 A with one
// decimal.
const LijisTripCurrentStep lijisTripCurrentSteps[9] = {{0.03, 2}, {0.1, 1}, {0.3, 1}, {0.5, 1}, {1, 0},
                                                       {3, 0},    {5, 0},   {10, 0},  {30, 0}};
// Indexed directly by the preAlarmThreshold code. Entry 0 also serves codes outside 0..5, and its
// value 0 makes the page show a text instead of a percentage.
const int lijisPreAlarmPercent[6] = {0, 50, 60, 70, 80, 90};
// Entry 0 belongs to code 2, so a code must be reduced by 2 before it is used as an index here.
const double lijisPreAlarmDelaySteps[11] = {0.02, 0.1, 0.2, 0.3, 0.4, 0.5, 0.75, 1, 3, 5, 10};

namespace {

// A vertical column of the items between gaps: gap, item, gap, ... gap.
struct LijisItem {
    XCDriverControl* widget;
    // Handed to addControl as the size of the item; the sizes of one column are meant to add up to
    // 100.
    int size;
};

} // namespace

XCReadChannelSetupXmlCreatorLIJIS::XCReadChannelSetupXmlCreatorLIJIS(XCDriver* driver,
                                                                     const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorRelay(driver, metrics, 1) {}

XCReadChannelSetupXmlCreatorLIJIS::~XCReadChannelSetupXmlCreatorLIJIS() = default;

// Null when the driver is of another device type; readChannel is where that case is caught.
XCDriverDeviceLIJIS* XCReadChannelSetupXmlCreatorLIJIS::relay() const {
    return dynamic_cast<XCDriverDeviceLIJIS*>(driver);
}

// The channel number is ignored because the request fetches the settings into a single document. A
// document without a root counts as a failed read, which keeps the build methods from running on
// nothing.
bool XCReadChannelSetupXmlCreatorLIJIS::readChannel(int) {
    XCDriverDeviceLIJIS* lijis = relay();
    return lijis != nullptr && lijis->requestProtectionRead(m_config) && m_config.getRoot() != nullptr;
}

// Reads a setting as a decimal number from the information node. wcstol yields 0 for text that
// holds no number, so a result of 0 can mean code 0 or an unreadable value, and callers cannot
// tell the two apart.
int XCReadChannelSetupXmlCreatorLIJIS::configValue(const wchar_t* key) const {
    const XmlNode* information = m_config.getRoot() ? m_config.getRoot()->findNode(L"information") : nullptr;
    XCWString text;
    if (information != nullptr)
        information->getChildText(text, key, L"");
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

// Applies the split twice. The text 3 - 45" (3) - 20' gives the count "3 ", the steps "45" (3) "
// and the reset "20'"; the first two keep the blank before their dash.
void XCReadChannelSetupXmlCreatorLIJIS::splitSequenceText(const XCWString& text, XCWString& count,
                                                          XCWString& steps, XCWString& reset) {
    // Splits at the first '-': the part before it, and the text from two
    // characters after it (empty when nothing follows); without a '-' the
    // part is "?" and the text stays as it was.
    auto split = [](const std::wstring& whole, std::wstring& head, std::wstring& rest) {
        const size_t dash = whole.find(L'-');
        if (dash == std::wstring::npos) {
            head = L"?";
            rest = whole;
            return false;
        }
        head = whole.substr(0, dash);
        // Skips the dash and the blank after it. The size test matters because substr throws when
        // its start lies beyond the end, as it would for a text ending in the dash.
        rest = dash + 2 <= whole.size() ? whole.substr(dash + 2) : std::wstring();
        return true;
    };
    std::wstring head, rest, middle, tail;
    split(text.data(), head, rest);
    const bool resetFound = split(rest, middle, tail);
    count = XCWString(head.c_str());
    steps = XCWString(middle.c_str());
    // Without a second dash the reset is "?" even if text is left over, so "3 - 20'" gives "3 ",
    // "?" and "?".
    reset = XCWString(resetFound && !tail.empty() ? tail.c_str() : L"?");
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorLIJIS::buildChannel(int channel) {
    XCDriverControlComboBox* list = newList(32887, listId(channel, L"threshold"));
    // A code outside 0..8 matches no option, so the list is then written without a selected one.
    const int selected = configValue(L"firedCurrent");
    for (int i = 0; i < 9; ++i)
        list->addOptionWithNumberText(i, lijisTripCurrentSteps[i].amperes, lijisTripCurrentSteps[i].decimals,
                                      nullptr, i == selected);
    return wrapList(list, L"A", 32887);
}

// Options are numbered by their position in the relay's delay list, which is also how firedDelay
// refers to them. The list id is fixed to channel 1, the page's one channel.
XCDriverControlBox* XCReadChannelSetupXmlCreatorLIJIS::buildDelayBox() {
    XCDriverControlComboBox* list = newList(32888, listId(1, L"delay"));
    const int selected = configValue(L"firedDelay");
    const std::vector<int> delays = relay()->getDelayTimes();
    for (int i = 0; i < static_cast<int>(delays.size()); ++i) {
        const int delay = delays[static_cast<size_t>(i)];
        // Delays come in milliseconds and are shown in seconds, 300 as 0.3. The raw value goes
        // along because addDelayOption treats 1 and 2 as codes and gives them a text.
        addDelayOption(list, i, delay, delay / 1000.0, i == selected);
    }
    return wrapList(list, L"s", 32888);
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorLIJIS::buildSequenceBox(
    const wchar_t* key, const std::vector<XCReconnectionSequence>& list, int captionId) {
    const int k = configValue(key);
    XCDriverControlLabel* labels[3];
    // Index 0 stands for no sequence, so it takes the same path as an index outside the list: text
    // 358 in all three rows, without captions.
    if (k > 0 && k < static_cast<int>(list.size())) {
        XCWString text, count, steps, reset;
        list[static_cast<size_t>(k)].toText(text);
        splitSequenceText(text, count, steps, reset);
        labels[0] = newCaptionLabel(32144, {count});
        labels[1] = newCaptionLabel(32959, {steps});
        labels[2] = newCaptionLabel(32960, {reset});
    } else {
        for (XCDriverControlLabel*& label : labels)
            label = newLabel({textId(358)});
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    // Four gaps of 25 add up to 100 and spread the three one-line labels evenly over the height.
    column->addGap(25);
    for (XCDriverControlLabel* label : labels) {
        column->addControl(label, kSizeSymbol1, true);
        column->addGap(25);
    }
    return newBox(captionId, framed(column));
}

// Both sequence boxes come from buildSequenceBox and differ in the setting that holds the index
// and in the list it points into. They must not be swapped, since the same index may name another
// sequence in the other list.
XCDriverControlBox* XCReadChannelSetupXmlCreatorLIJIS::buildReconnectionBox() {
    XCDriverControlLabel* mode =
        newCaptionLabel(32197, {textId(configValue(L"reconnectionWorkMode") ? 714 : 32958)});
    XCDriverControlLabel* latch =
        newCaptionLabel(32957, {textId(configValue(L"reconnectionLatchPolarity") ? 32132 : 32131)});
    XCDriverControlBox* differential =
        buildSequenceBox(L"reconnectionDifferentialTime", relay()->getDifferentialSequences(), 32940);
    XCDriverControlBox* shortCircuit =
        buildSequenceBox(L"reconnectionShortCircuitTime", relay()->getShortCircuitSequences(), 32941);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(mode, kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(latch, kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    // The two sequence boxes share the height left by the two label lines and the gaps, half each.
    column->addControl(differential, 50, true);
    column->addGap(kSizeSymbol0);
    column->addControl(shortCircuit, 50, true);
    column->addGap(kSizeSymbol0);
    return newBox(32953, framed(column));
}

// The frequency is printed as the number read, without a table, so a setting that could not be
// read appears as 0 Hz.
XCDriverControlBox* XCReadChannelSetupXmlCreatorLIJIS::buildWorkFrequencyBox() {
    wchar_t text[64];
    std::swprintf(text, 64, L"%d Hz", configValue(L"workHz"));
    XCDriverControlLabel* label = newLabel({XCWString(text)});
    label->font.horizontalAlign = XCDriverControlFont::Center;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addControl(label, kSizeSymbol1, true);
    column->addGap(50);
    return newBox(32129, column);
}

// The relay's inductive-polarity setting ("inductivePolarity", 0 or 1), in
// the texts of the pre-alarm polarity.
XCDriverControlBox* XCReadChannelSetupXmlCreatorLIJIS::buildPolarityBox() {
    XCDriverControlLabel* label = newLabel({textId(configValue(L"inductivePolarity") ? 32886 : 32885)});
    label->font.horizontalAlign = XCDriverControlFont::Center;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    column->addControl(label, kSizeSymbol1, true);
    column->addGap(50);
    return newBox(32884, column);
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorLIJIS::buildPreAlarmBox() {
    const int thresholdCode = configValue(L"preAlarmThreshold");
    // An unknown code falls back to entry 0 instead of reading past the table: code 3 gives 70,
    // code 7 gives 0.
    const int percent = lijisPreAlarmPercent[thresholdCode >= 0 && thresholdCode <= 5 ? thresholdCode : 0];
    XCDriverControlLabel* threshold = nullptr;
    if (percent == 0) {
        threshold = newCaptionLabel(32133, {textId(32149)});
    } else {
        wchar_t text[32];
        // The doubled percent sign prints a single one, so 70 becomes "70 %".
        std::swprintf(text, 32, L"%d %%", percent);
        threshold = newCaptionLabel(32133, {XCWString(text)});
    }
    const int delayCode = configValue(L"preAlarmDelay");
    XCDriverControlLabel* delay = newCaptionLabel(32890, {});
    // Moves codes 2..12 onto table entries 0..10: code 2 is 0.02 s, code 8 is 0.75 s and code 12
    // is 10 s. Other codes, 0 and 1 included, are shown as "? s".
    if (delayCode >= 2 && delayCode <= 12) {
        delay->addNumberText(lijisPreAlarmDelaySteps[delayCode - 2], -3, false, 0, 0);
        delay->addText(L" s");
    } else {
        delay->addText(L"? s");
    }
    XCDriverControlLabel* polarity =
        newCaptionLabel(32891, {textId(configValue(L"preAlarmPolarity") ? 32886 : 32885)});
    // Here zero selects text 714, while for reconnectionWorkMode a non-zero value does.
    XCDriverControlLabel* mode =
        newCaptionLabel(32197, {textId(configValue(L"preAlarmWorkMode") ? 32892 : 714)});
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    const LijisItem items[] = {{threshold, 25}, {polarity, 25}, {delay, 25}, {mode, 25}};
    // Gaps go between the items only; the outer margins are added before and after the loop.
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0)
            column->addGap(kSizeSymbol1);
        column->addControl(items[i].widget, items[i].size, true);
    }
    column->addGap(kSizeSymbol0);
    return newBox(32190, framed(column));
}

// Runs after buildChannel, whose threshold box it places. Variant 2 gets the layout shared with
// other relays; any other variant gets two columns of equal width.
XCDriverLayout* XCReadChannelSetupXmlCreatorLIJIS::wrapChannelBox(XCDriverControlBox* thresholdBox) {
    XCDriverControlBox* delayBox = buildDelayBox();
    if (relay()->getModelVariant() == 2)
        return buildProtectionWithReconnection(thresholdBox, delayBox, buildReconnectionBox());
    XCDriverLayoutHorizontal* body = new XCDriverLayoutHorizontal(metrics);
    XCDriverControlBox* frequency = buildWorkFrequencyBox();
    XCDriverControlBox* polarity = buildPolarityBox();
    XCDriverControlBox* preAlarm = buildPreAlarmBox();
    XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
    left->addGap(kSizeSymbol0);
    // Four boxes of 25 fill the left column, next to the pre-alarm box that takes the full height
    // on the right.
    for (XCDriverControlBox* box : {frequency, polarity, thresholdBox, delayBox}) {
        left->addControl(box, 25, true);
        left->addGap(kSizeSymbol0);
    }
    XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
    right->addGap(kSizeSymbol0);
    right->addControl(preAlarm, 100, true);
    right->addGap(kSizeSymbol0);
    body->addGap(kSizeSymbol0);
    body->addOwnedLayout(left, 50);
    body->addGap(kSizeSymbol0);
    body->addOwnedLayout(right, 50);
    body->addGap(kSizeSymbol0);
    return body;
}
