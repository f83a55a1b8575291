#include "views/relays/XCViewXmlCreatorRALON.h"

#include <cmath>

#include "drivers/relays/XCDriverDeviceRALON.h"
#include "drivers/relays/XCReconnectionSequence.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlImage.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCDriverControlFont F;

} // namespace

XCViewXmlCreatorRALON::XCViewXmlCreatorRALON(XCDriver* driver, const XCDriverLayoutMetrics* layoutMetrics)
    : XCRelayViewKit(driver, layoutMetrics) {
    m_support.attach(driver, const_cast<XCDriverLayoutMetrics*>(layoutMetrics));
}

XCViewXmlCreatorRALON::~XCViewXmlCreatorRALON() = default;

XCDriverDeviceRALON* XCViewXmlCreatorRALON::ralon() const {
    return static_cast<XCDriverDeviceRALON*>(device);
}

void XCViewXmlCreatorRALON::writeImages(XmlNode* root) {
    m_support.writeStatusImages(root);
}

void XCViewXmlCreatorRALON::buildChannelsPage(XmlNode* root) {
    XCDriverControl* boxes[XCDriverDeviceRALON::kChannels];
    for (int c = 0; c < XCDriverDeviceRALON::kChannels; ++c)
        boxes[c] = ralon()->getChannelThreshold(c) == 0.0 ? buildInactiveChannelBox(c) : buildChannelBox(c);

    XCDriverLayoutVertical* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    page->addGap(kSizeSymbol1);
    for (int row = 0; row < 2; ++row) {
        XCDriverLayoutHorizontal* pair = new XCDriverLayoutHorizontal(metrics);
        pair->addGap(kSizeSymbol0);
        pair->addControl(boxes[2 * row], 50, true);
        pair->addGap(kSizeSymbol1);
        pair->addControl(boxes[2 * row + 1], 50, true);
        pair->addGap(kSizeSymbol0);
        page->addOwnedLayout(pair, 43);
        page->addGap(kSizeSymbol1);
    }
    XCDriverLayoutVertical* resetColumn = newMiddleColumn(buildResetAllButton(), kSizeSymbol0);
    XCDriverLayoutHorizontal* bottom = new XCDriverLayoutHorizontal(metrics);
    bottom->addGap(kSizeSymbol0);
    bottom->addControl(buildDeviceBox(), 50, true);
    bottom->addGap(kSizeSymbol1);
    bottom->addOwnedLayout(resetColumn, 50);
    bottom->addGap(kSizeSymbol0);
    page->addOwnedLayout(bottom, 14);
    page->addGap(kSizeSymbol1);
    page->writeXml(root);
    delete page;
}

XCDriverControl* XCViewXmlCreatorRALON::buildResetAllButton() {
    XCDriverControlForceValues* button = new XCDriverControlForceValues();
    button->addText(textId(24544).data());
    for (int c = 0; c < XCDriverDeviceRALON::kChannels; ++c) {
        if (ralon()->getChannelThreshold(c) == 0.0)
            continue;
        const XCWString command = reference(L"RST", c + 1);
        const XCWString state = reference(L"ST", c + 1);
        for (int s = 1; s <= 2; ++s) {
            XCDriverControlForceValues::SVariable* variable = button->addVariable(command.data(), 0.0, true);
            button->addVariableCondition(variable, state.data(), s, s);
        }
        button->addEnableCondition(state.data(), 1, 1);
        button->addEnableCondition(state.data(), 2, 2);
    }
    return button;
}

XCDriverControl* XCViewXmlCreatorRALON::buildDeviceBox() {
    return newPreAlarmBox(ralon()->getPreAlarmMode(), reference(L"DO", 0), m_support.getImageId(0),
                          m_support.getImageId(2), m_support.getImageWidth(), m_support.getImageHeight(),
                          nullptr, true);
}

XCDriverControlBox* XCViewXmlCreatorRALON::buildChannelBox(int c) {
    const int n = c + 1;
    const XCWString leakage = reference(L"AELI", n);
    const LeakageDisplay display = leakageDisplay(leakage);
    const int mode = ralon()->getPreAlarmMode();
    const BarLevels levels =
        barLevels(ralon()->getChannelThreshold(c), mode == 1, ralon()->getPreAlarmThreshold());
    XCDriverControlBar* bar =
        newLeakageBar(leakage, display, levels, -3, 32141,
                      mode == 1 ? PreAlarmValue : (mode == 2 ? PreAlarmText : PreAlarmNone), true);
    const double scaled = levels.threshold * display.scale;
    const XCWString command = reference(L"RST", n);
    const XCWString state = reference(L"ST", n);
    XCDriverControl* reset = newCommandButton(24544, command, 0.0, state, {1, 2}, 32994, 0, F::Center);
    XCDriverControl* trip =
        newCommandButton(kDisconnectCommandTextId, command, 1.0, state, {0}, 32995, 32206, F::Center);

    XCDriverLayoutHorizontal* buttons = new XCDriverLayoutHorizontal(metrics);
    buttons->addControl(reset, 50, true);
    buttons->addGap(kSizeSymbol0);
    buttons->addControl(trip, 50, true);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol1);
    column->addControl(buildChannelStateBox(c, levels.threshold), 55, true);
    column->addGap(kSizeSymbol1);
    column->addControl(buildChannelSetupBox(c, scaled, display.unit), 45, true);
    column->addGap(kSizeSymbol1);
    column->addOwnedLayout(buttons, kSizeSymbol0);
    column->addGap(kSizeSymbol1);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addControl(bar, 40, true);
    row->addGap(kSizeSymbol1);
    row->addOwnedLayout(column, 60);
    row->addGap(kSizeSymbol1);
    return newChannelBox(n, row);
}

XCDriverControlBox* XCViewXmlCreatorRALON::buildChannelStateBox(int c, double threshold) {
    const int n = c + 1;
    const XCWString state = reference(L"ST", n);
    XCDriverControlCondition* image = new XCDriverControlCondition();
    addImageDisplay(*image, image->addCondition(state.data(), 0, 0), m_support.getImageId(1),
                    {textId(33000)});
    addImageDisplay(*image, image->addCondition(state.data(), 1, 1), m_support.getImageId(3),
                    {textId(33001)});
    addImageDisplay(*image, image->addCondition(state.data(), 2, 2), m_support.getImageId(1),
                    {textId(33002)});
    addImageDisplay(*image, image->getDefaultCondition(), m_support.getImageId(0), {});
    XCDriverControlCondition* text = new XCDriverControlCondition();
    addTextDisplay(*text, text->addCondition(state.data(), 0, 0), {textId(32935)}, {textId(33000)});
    addTextDisplay(*text, text->addCondition(state.data(), 1, 1), {textId(32937)}, {textId(33001)});
    addTextDisplay(*text, text->addCondition(state.data(), 2, 2), {textId(33816)}, {textId(33002)});
    XCDriverControlValue* value =
        newDetectedValue(reference(L"AELD", n), threshold, 32887, {0x0000FF, 0xFFFFFF}, {0x890089, 0xFFFFFF});
    m_support.addDetectedCondition(c, value);

    XCDriverLayoutHorizontal* inner = new XCDriverLayoutHorizontal(metrics);
    inner->addControl(image, m_support.getImageWidth(), true);
    inner->addGap(kSizeSymbol1);
    inner->addControl(text, 50, true);
    inner->addGap(kSizeSymbol1);
    inner->addControl(value, 50, true);
    inner->addGap(kSizeSymbol1);
    // Sizes are negative millimetres: the taller is the smaller number.
    const int rowTall = static_cast<int>(1.25 * rowHeightMm());
    XCDriverLayoutVertical* cell = new XCDriverLayoutVertical(metrics);
    cell->addGap(50);
    cell->addOwnedLayout(inner, std::min(m_support.getImageHeight(), rowTall));
    cell->addGap(50);

    int sequence = 0;
    const bool reconnection = ralon()->getChannelReconnection(c, sequence);
    const bool withLabel = ralon()->getModelVariant() == 2
                               ? sequence >= 1 && sequence < ralon()->getSequenceCount()
                               : reconnection;
    XCDriverLayout* layout = cell;
    if (withLabel) {
        XCDriverLayoutVertical* stack = new XCDriverLayoutVertical(metrics);
        stack->addOwnedLayout(cell, 100);
        stack->addControl(newLabel({textId(32286)}, 32999, F::Center), kSizeSymbol1, true);
        layout = stack;
    }
    return newBox(getLanguageString(32896), layout);
}

XCDriverControlBox* XCViewXmlCreatorRALON::buildChannelSetupBox(int c, double scaledThreshold,
                                                                const XCWString& unit) {
    XCWString delay;
    formatDelayTimeText(ralon()->getChannelDelay(c), delay);
    XCWString threshold;
    formatNumber(threshold, scaledThreshold, -3, true);
    XCDriverLayoutVertical* labels =
        newLabelPair(newLabel({XCWString(L"Id: "), threshold, XCWString(L" "), unit}, 32997, F::Left),
                     newLabel({XCWString(L"td: "), delay}, 32998, F::Left));
    XCDriverLayoutVertical* buttonColumn =
        newMiddleColumn(newSetupButton(c + 1, 32996, F::Left), kSizeSymbol0);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addOwnedLayout(labels, 50);
    row->addGap(kSizeSymbol1);
    row->addOwnedLayout(buttonColumn, 50);
    row->addGap(kSizeSymbol1);
    return newBox(XCWString(), row);
}

XCDriverControlBox* XCViewXmlCreatorRALON::buildInactiveChannelBox(int c) {
    return newChannelBox(c + 1, newInactiveLayout(c + 1, c + 1));
}
