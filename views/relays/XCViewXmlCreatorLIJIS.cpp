#include "views/relays/XCViewXmlCreatorLIJIS.h"

#include <algorithm>
#include <vector>

#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/TextIds.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCDriverControlFont F;

// One state of a LIJIS RA in its state box: the image index and its
// tooltips, the texts and their tooltips (text ids; 0 ends a list, -1 is
// the literal " - ").
struct LijisState {
    int state;
    int image;
    int imageTooltips[3];
    int texts[3];
    int textTooltip;
};

const LijisState kLijisStates[] = {
    {0, 1, {0}, {32935}, 0},
    {1, 1, {33000}, {32935}, 33000},
    {2, 3, {33015}, {33001}, 33015},
    {4, 3, {33015}, {33001}, 33015},
    {3, 3, {33006, -1, 32940}, {33001, -1, 32940}, 33006},
    {5, 3, {33006, -1, 32941}, {33001, -1, 32941}, 33006},
    {6, 3, {33002}, {32936}, 33002},
    {7, 3, {33016}, {33007}, 33016},
    {8, 3, {33017}, {33008}, 33017},
    {9, 3, {33018}, {33009}, 33018},
    {10, 3, {0}, {33010}, 0},
    {11, 3, {0}, {33011}, 0},
};
// The orders in which the two conditions take the states.
const int kLijisImageOrder[] = {0, 1, 2, 4, 3, 5, 6, 7, 10, 8, 9, 11};
const int kLijisTextOrder[] = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11};

XCWString lijisId(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

const LijisState& lijisState(int state) {
    for (const LijisState& s : kLijisStates)
        if (s.state == state)
            return s;
    return kLijisStates[0];
}

std::vector<XCWString> lijisTexts(const int (&ids)[3]) {
    std::vector<XCWString> out;
    for (int id : ids) {
        if (id == 0)
            break;
        out.push_back(id < 0 ? XCWString(L" - ") : lijisId(id));
    }
    return out;
}

std::vector<XCWString> lijisTooltip(int id) {
    return id == 0 ? std::vector<XCWString>() : std::vector<XCWString>{lijisId(id)};
}

} // namespace

XCViewXmlCreatorLIJIS::XCViewXmlCreatorLIJIS(XCDriver* driver, const XCDriverLayoutMetrics* layoutMetrics)
    : XCRelayViewKit(driver, layoutMetrics) {
    m_support.attach(driver, const_cast<XCDriverLayoutMetrics*>(layoutMetrics));
}

XCViewXmlCreatorLIJIS::~XCViewXmlCreatorLIJIS() = default;

XCDriverDeviceLIJIS* XCViewXmlCreatorLIJIS::lijis() const {
    return static_cast<XCDriverDeviceLIJIS*>(device);
}

void XCViewXmlCreatorLIJIS::writeImages(XmlNode* root) {
    m_support.writeStatusImages(root);
}

void XCViewXmlCreatorLIJIS::buildChannelsPage(XmlNode* root) {
    XCDriverControlBox* box = lijis()->getModelVariant() == 2 ? buildChannelBoxVariant2() : buildChannelBox();
    XCDriverLayoutHorizontal* centre = new XCDriverLayoutHorizontal(metrics);
    centre->addGap(10);
    centre->addControl(box, 80, true);
    centre->addGap(10);
    XCDriverLayoutVertical* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    page->addGap(kSizeSymbol0);
    page->addGap(10);
    page->addOwnedLayout(centre, 80);
    page->addGap(10);
    page->addGap(kSizeSymbol0);
    writeColumnPage(root, page);
}

XCDriverControl* XCViewXmlCreatorLIJIS::newDetected(double threshold) {
    XCDriverControlValue* value =
        newDetectedValue(reference(L"AELD"), threshold, 32887, {0x0000FF, 0xFFFFFF}, {0x890089, 0xFFFFFF});
    m_support.addDetectedCondition(value);
    return value;
}

XCDriverControl* XCViewXmlCreatorLIJIS::newReconnectionLabel(int tooltipId) {
    if (lijis()->getWorkModeFlag() == 0)
        return nullptr;
    return newLabel({textId(32286)}, tooltipId, F::Left);
}

XCDriverLayout* XCViewXmlCreatorLIJIS::newCommandRow(const XCWString& enableId,
                                                     std::initializer_list<int> reset,
                                                     std::initializer_list<int> trip) {
    const XCWString command = reference(L"RST");
    XCDriverLayoutHorizontal* buttons = new XCDriverLayoutHorizontal(metrics);
    buttons->addControl(newCommandButton(24544, command, 0.0, enableId, reset, 32994, 0, F::Center), 50,
                        true);
    buttons->addGap(kSizeSymbol0);
    buttons->addControl(
        newCommandButton(kDisconnectCommandTextId, command, 1.0, enableId, trip, 32995, 32206, F::Center), 50,
        true);
    return buttons;
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildChannelBox() {
    const XCWString leakage = reference(L"AELI");
    const LeakageDisplay display = leakageDisplay(leakage);
    const int mode = lijis()->getPreAlarmMode();
    const BarLevels levels =
        barLevels(lijis()->getChannelThreshold(), mode == 1, lijis()->getPreAlarmThreshold());
    XCDriverControlBar* bar =
        newLeakageBar(leakage, display, levels, -3, 32141,
                      mode == 1 ? PreAlarmValue : (mode == 2 ? PreAlarmText : PreAlarmNone), true);
    const double scaled = levels.threshold * display.scale;

    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(buildStateBox(levels.threshold), 34, true);
    column->addGap(kSizeSymbol0);
    column->addControl(buildDeviceBox(), 33, true);
    column->addGap(kSizeSymbol0);
    column->addControl(buildChannelSetupBox(scaled, display.unit), 33, true);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newCommandRow(reference(L"DO1"), {1, 2, 3}, {0}), kSizeSymbol0);
    column->addGap(kSizeSymbol0);
    return newBox(XCWString(), newBarRow(bar, 50, column));
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildStateBox(double threshold) {
    const XCWString output = reference(L"DO1");
    const XCWString alarm[] = {textId(33001), XCWString(L" - "), textId(32210)};
    XCDriverControlCondition* image = new XCDriverControlCondition();
    addImageDisplay(*image, image->addCondition(output.data(), 0, 0), m_support.getImageId(1),
                    {textId(33000)});
    addImageDisplay(*image, image->addCondition(output.data(), 1, 1), m_support.getImageId(3),
                    {textId(33001)});
    addImageDisplay(*image, image->addCondition(output.data(), 2, 2), m_support.getImageId(3),
                    {textId(33002)});
    addImageDisplay(*image, image->addCondition(output.data(), 3, 3), m_support.getImageId(3),
                    {alarm[0], alarm[1], alarm[2]});
    addImageDisplay(*image, image->getDefaultCondition(), m_support.getImageId(0), {});
    XCDriverControlCondition* text = new XCDriverControlCondition();
    addTextDisplay(*text, text->addCondition(output.data(), 0, 0), {textId(32935)}, {textId(33000)});
    addTextDisplay(*text, text->addCondition(output.data(), 1, 1), {textId(32937)}, {textId(33001)});
    addTextDisplay(*text, text->addCondition(output.data(), 2, 2), {textId(32936)}, {textId(33002)});
    addTextDisplay(*text, text->addCondition(output.data(), 3, 3), {textId(33008)},
                   {alarm[0], alarm[1], alarm[2]});

    XCDriverLayoutHorizontal* inner = new XCDriverLayoutHorizontal(metrics);
    inner->addControl(image, m_support.getImageWidth(), true);
    inner->addGap(kSizeSymbol0);
    inner->addControl(text, 50, true);
    inner->addGap(kSizeSymbol0);
    inner->addControl(newDetected(threshold), 50, true);
    inner->addGap(kSizeSymbol0);
    // Sizes are negative millimetres: the taller is the smaller number.
    const int rowTall = static_cast<int>(1.25 * rowHeightMm());
    XCDriverLayoutVertical* cell = new XCDriverLayoutVertical(metrics);
    cell->addGap(50);
    cell->addOwnedLayout(inner, std::min(m_support.getImageHeight(), rowTall));
    cell->addGap(50);
    return newBox(getLanguageString(32896), cell);
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildDeviceBox() {
    return newPreAlarmBox(lijis()->getPreAlarmMode(), reference(L"DO0"), m_support.getImageId(0),
                          m_support.getImageId(2), m_support.getImageWidth(), m_support.getImageHeight(),
                          newReconnectionLabel(32999), false);
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildChannelSetupBox(double scaledThreshold,
                                                                const XCWString& unit) {
    XCWString threshold;
    formatNumber(threshold, scaledThreshold, -3, true);
    XCDriverLayoutVertical* labels =
        newLabelPair(newLabel({XCWString(L"Id: "), threshold, XCWString(L" "), unit}, 32997, F::Left),
                     newLabel({XCWString(L"td: "), delayText(lijis()->getChannelDelay())}, 32998, F::Left));
    XCDriverLayoutVertical* buttonColumn = newMiddleColumn(newSetupButton(1, 32996, F::Center), kSizeSymbol0);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(labels, 50);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(buttonColumn, 50);
    row->addGap(kSizeSymbol0);
    return newBox(XCWString(), row);
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildChannelBoxVariant2() {
    const XCWString leakage = reference(L"AELI");
    const LeakageDisplay display = leakageDisplay(leakage);
    const BarLevels levels = barLevels(lijis()->getChannelThreshold(), false, 0.0);
    XCDriverControlBar* bar = newLeakageBar(leakage, display, levels, -3, 32992, PreAlarmNone, true);
    const double scaled = levels.threshold * display.scale;

    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol1);
    column->addControl(buildStateBoxVariant2(levels.threshold), 20, true);
    column->addGap(kSizeSymbol1);
    column->addControl(buildReconnectionBox(), 50, true);
    column->addGap(kSizeSymbol1);
    column->addControl(buildReconnectionModeBox(), 15, true);
    column->addGap(kSizeSymbol1);
    column->addControl(buildChannelSetupBox(scaled, display.unit), 15, true);
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(newCommandRow(reference(L"ST"), {2, 4, 3, 5, 6, 7, 8, 9}, {0, 1}), kSizeSymbol0);
    column->addGap(kSizeSymbol1);
    return newBox(XCWString(), newBarRow(bar, 30, column));
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildStateBoxVariant2(double threshold) {
    const XCWString state = reference(L"ST");
    XCDriverControlCondition* image = new XCDriverControlCondition();
    for (int value : kLijisImageOrder) {
        const LijisState& s = lijisState(value);
        addImageDisplay(*image, image->addCondition(state.data(), value, value),
                        m_support.getImageId(s.image), lijisTexts(s.imageTooltips));
    }
    addImageDisplay(*image, image->getDefaultCondition(), m_support.getImageId(1), {});
    XCDriverControlCondition* text = new XCDriverControlCondition();
    for (int value : kLijisTextOrder) {
        const LijisState& s = lijisState(value);
        addTextDisplay(*text, text->addCondition(state.data(), value, value), lijisTexts(s.texts),
                       lijisTooltip(s.textTooltip));
    }
    addTextDisplay(*text, text->getDefaultCondition(), {textId(32935)}, lijisTooltip(0));

    XCDriverLayoutVertical* imageColumn = newMiddleColumn(image, m_support.getImageHeight());
    XCDriverLayoutVertical* textColumn = new XCDriverLayoutVertical(metrics);
    textColumn->addGap(50);
    textColumn->addControl(text, kSizeSymbol1, true);
    if (XCDriverControl* label = newReconnectionLabel(33005))
        textColumn->addControl(label, kSizeSymbol1, true);
    textColumn->addGap(50);
    XCDriverLayoutVertical* valueColumn =
        newMiddleColumn(newDetected(threshold), static_cast<int>(1.25 * rowHeightMm()));
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addOwnedLayout(imageColumn, m_support.getImageWidth());
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(textColumn, 50);
    row->addGap(kSizeSymbol0);
    row->addOwnedLayout(valueColumn, 50);
    row->addGap(kSizeSymbol0);
    return newBox(getLanguageString(32896), row);
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildReconnectionBox() {
    const XCWString state = reference(L"ST");
    const XCWString& grey = m_support.getImageId(0);
    const XCWString& alarm = m_support.getImageId(2);
    XCDriverControlCondition* image = new XCDriverControlCondition();
    addImageDisplay(*image, image->addCondition(state.data(), 1, 1), grey, {textId(33000)});
    addImageDisplay(*image, image->addCondition(state.data(), 0, 0), grey, {textId(33000)});
    addImageDisplay(*image, image->addCondition(state.data(), 2, 2), alarm, {textId(32990)});
    addImageDisplay(*image, image->addCondition(state.data(), 4, 4), alarm, {textId(32990)});
    for (int value : {3, 5}) {
        XCDriverControlCondition::SCondition* blinking = image->addCondition(state.data(), value, value);
        addImageDisplay(*image, blinking, alarm, {textId(33006)});
        addImageDisplay(*image, blinking, grey, {textId(33006)});
    }
    addImageDisplay(*image, image->getDefaultCondition(), grey, {});
    XCDriverControlCondition* text = new XCDriverControlCondition();
    const int texts[][3] = {{0, 0, 33000},     {1, 0, 33000},     {2, 32990, 32990},
                            {4, 32990, 32990}, {3, 32981, 33006}, {5, 32981, 33006}};
    for (const auto& t : texts)
        addTextDisplay(*text, text->addCondition(state.data(), t[0], t[0]),
                       {t[1] == 0 ? XCWString(L"") : textId(t[1])}, lijisTooltip(t[2]));
    addTextDisplay(*text, text->getDefaultCondition(), {XCWString(L"")}, {});

    auto label = [this](const XCWString& caption, bool bordered) {
        XCDriverControl* widget = newLabel({caption}, 0, F::Center);
        widget->hasBorder = bordered;
        widget->borderWidth = bordered ? 1 : 0;
        widget->borderColor = 0;
        return widget;
    };
    auto counter = [&](const wchar_t* code) {
        XCDriverControlValue* value = new XCDriverControlValue();
        value->setVariable(reference(code).data(), SelectionTypeSet(), 0, 0, false);
        relayFont(*value, F::Normal, F::Center);
        return value;
    };
    XCDriverControlValue* total = new XCDriverControlValue();
    m_support.bindCounterValue(total);
    relayFont(*total, F::Normal, F::Center);
    total->hasBorder = true;
    total->borderWidth = 1;
    total->borderColor = 0;

    XCDriverLayoutVertical* imageColumn = newMiddleColumn(image, m_support.getImageHeight());
    XCDriverLayoutVertical* textColumn = newMiddleColumn(text, kSizeSymbol1);
    XCDriverLayoutHorizontal* lamp = new XCDriverLayoutHorizontal(metrics);
    lamp->addOwnedLayout(imageColumn, m_support.getImageWidth());
    lamp->addGap(kSizeSymbol0);
    lamp->addOwnedLayout(textColumn, 100);
    XCDriverLayoutHorizontal* headings = new XCDriverLayoutHorizontal(metrics);
    headings->addControl(label(textId(32944), false), 50, true);
    headings->addControl(label(textId(32943), false), 50, true);
    XCDriverLayoutVertical* heading = new XCDriverLayoutVertical(metrics);
    heading->addControl(label(textId(668), false), 50, true);
    heading->addOwnedLayout(headings, 50);
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addOwnedLayout(lamp, 50);
    header->addOwnedLayout(heading, 50);
    header->addGap(kSizeSymbol0);

    XCDriverLayoutVertical* table = new XCDriverLayoutVertical(metrics);
    table->addGap(kSizeSymbol0);
    table->addOwnedLayout(header, 40);
    auto tableRow = [&](XCDriverControl* caption, XCDriverControl* left, XCDriverControl* right) {
        XCDriverLayoutHorizontal* pair = new XCDriverLayoutHorizontal(metrics);
        pair->addControl(left, 50, true);
        pair->addControl(right, 50, true);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        row->addControl(caption, 50, true);
        row->addOwnedLayout(pair, 50);
        row->addGap(kSizeSymbol0);
        table->addOwnedLayout(row, 20);
    };
    tableRow(label(textId(32940), false), counter(L"RCPD"), counter(L"RCTD"));
    tableRow(label(textId(32941), false), counter(L"RCPM"), counter(L"RCTM"));
    tableRow(label(textId(32942), true), label(XCWString(L""), true), total);
    table->addGap(kSizeSymbol0);
    return newBox(getLanguageString(32939), table);
}

XCDriverControlBox* XCViewXmlCreatorLIJIS::buildReconnectionModeBox() {
    XCDriverControl* label = nullptr;
    switch (lijis()->getCutElement()) {
    case 0:
        label = newLabel({textId(32945)}, 0, F::Center);
        break;
    case 1:
        label = newLabel({textId(32941)}, 0, F::Center);
        break;
    case 2:
        label = newLabel({textId(32941), XCWString(L" + "), textId(32946)}, 0, F::Center);
        break;
    default:
        label = newLabel({XCWString(L"?")}, 0, F::Center);
        break;
    }
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(label, 100, true);
    row->addGap(kSizeSymbol0);
    return newBox(getLanguageString(32947), row);
}
