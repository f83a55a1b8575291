#include "views/relays/XCViewXmlCreatorTITO.h"

#include <algorithm>
#include <string>

#include "drivers/relays/XCDriverDeviceEightChannelRelay.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlNode.h"
#include "selections/XCSupportVariablesBAGIK.h"
#include "selections/XCSupportVariablesTITO.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlImage.h"
#include "views/framework/XCDriverControlSetupDialog.h"
#include "views/framework/XCDriverControlShowLogger.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCDriverControlFont F;

XCWString titoText(int id) {
    XCWString out;
    makeStringIdW(id, out);
    return out;
}

void titoStateRange(XCDriverControlCondition& widget, const XCWString& state, int value, int textId) {
    widget.addConditionTextFromStrings(widget.addCondition(state.data(), value, value), {titoText(textId)},
                                       L"MS sans serif", 8.0, F::Bold, F::Right, F::Center, 0, 60);
}

} // namespace

XCViewXmlCreatorTITO::XCViewXmlCreatorTITO(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCViewXmlCreatorTITO(driver, metrics,
                           std::unique_ptr<XCSupportVariablesRelay>(new XCSupportVariablesTITO()), false) {}

XCViewXmlCreatorTITO::XCViewXmlCreatorTITO(XCDriver* driver, const XCDriverLayoutMetrics* layoutMetrics,
                                           std::unique_ptr<XCSupportVariablesRelay> support, bool bagik)
    : XCRelayViewKit(driver, layoutMetrics), m_support(std::move(support)), m_bagik(bagik), m_imageWidth(0),
      m_imageHeight(0) {
    m_support->attach(driver, const_cast<XCDriverLayoutMetrics*>(layoutMetrics));
    m_imageWidth = m_imageHeight = rowHeightMm();
}

XCViewXmlCreatorTITO::~XCViewXmlCreatorTITO() = default;

XCViewXmlCreatorBAGIK::XCViewXmlCreatorBAGIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCViewXmlCreatorTITO(driver, metrics,
                           std::unique_ptr<XCSupportVariablesRelay>(new XCSupportVariablesBAGIK()), true) {}

XCDriverDeviceEightChannelRelay* XCViewXmlCreatorTITO::relay() const {
    return static_cast<XCDriverDeviceEightChannelRelay*>(device);
}

void XCViewXmlCreatorTITO::writeImages(XmlNode* root) {
    if (m_bagik) {
        // Sizes are negative millimetres: enlarging keeps the smaller number.
        m_differentialImage = writeDocumentImage(root, L"BAGIK-differential.png");
        if (!m_differentialImage.isEmpty() && metrics != nullptr) {
            m_imageWidth = std::min(m_imageWidth, metrics->pixelsToMillimetres(17).cx);
            m_imageHeight = std::min(m_imageHeight, metrics->pixelsToMillimetres(21).cy);
        }
        m_relayImage = writeDocumentImage(root, L"BAGIK-relay.png");
        if (!m_relayImage.isEmpty() && metrics != nullptr) {
            m_imageWidth = std::min(m_imageWidth, metrics->pixelsToMillimetres(17).cx);
            m_imageHeight = std::min(m_imageHeight, metrics->pixelsToMillimetres(17).cy);
        }
    }
    m_support->writeStatusImages(root);
}

void XCViewXmlCreatorTITO::buildChannelsPage(XmlNode* root) {
    const XCRelayChannelStates& channels = relay()->channelStates();
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    for (int row = 0; row < 2; ++row) {
        XCDriverLayoutHorizontal* boxes = new XCDriverLayoutHorizontal(metrics);
        boxes->addGap(kSizeSymbol0);
        for (int n = 4 * row + 1; n <= 4 * row + 4; ++n) {
            boxes->addControl(
                channels.getChannelType(n) != 0 ? buildChannelBox(n) : buildInactiveChannelBox(n), 25, true);
            boxes->addGap(kSizeSymbol0);
        }
        column->addOwnedLayout(boxes, 50);
        column->addGap(kSizeSymbol0);
    }
    column->addOwnedLayout(buildCommandRow(), kSizeSymbol0);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal outer(metrics);
    outer.addGap(kSizeSymbol0);
    outer.addOwnedLayout(column, 100);
    outer.addGap(kSizeSymbol0);
    outer.writeXml(root);
}

XCDriverControl* XCViewXmlCreatorTITO::newChannelImage(int n) const {
    if (!m_bagik)
        return nullptr;
    XCDriverControlImage* image = new XCDriverControlImage();
    image->imageId = relay()->channelStates().isChannelRelayMode(n) ? m_relayImage : m_differentialImage;
    image->horizontalAlign = F::Center;
    image->verticalAlign = F::Center;
    image->maintainAspectRatio = true;
    image->maintainRealSize = true;
    return image;
}

XCDriverControl* XCViewXmlCreatorTITO::newChannelLabel(int n) {
    const XCRelayChannelStates& channels = relay()->channelStates();
    if (m_bagik && channels.isChannelRelayMode(n))
        return channels.hasChannelLatch(n) ? newLabel({textId(32300)}, 32301, F::Center) : nullptr;
    return channels.hasChannelReconnection(n) ? newLabel({textId(32286)}, 32296, F::Center) : nullptr;
}

XCDriverControlBox* XCViewXmlCreatorTITO::buildChannelBox(int n) {
    const XCRelayChannelStates& channels = relay()->channelStates();
    const XCWString leakage = reference(L"AELI", n);
    const XCWString state = reference(L"ST", n);
    const LeakageDisplay display = leakageDisplay(leakage);
    const BarLevels levels =
        barLevels(channels.getChannelThreshold(n) / 1000.0, true, channels.getPreAlarmPercent());
    XCDriverControlBar* bar = newLeakageBar(leakage, display, levels, -3, 32141, PreAlarmValue, true);

    XCDriverControlCondition* led = new XCDriverControlCondition();
    m_support->addLedConditions(n, led);
    XCDriverControlCondition* stateText = new XCDriverControlCondition();
    titoStateRange(*stateText, state, 0, 32179);
    titoStateRange(*stateText, state, 1, 32179);
    titoStateRange(*stateText, state, 2, 32180);
    titoStateRange(*stateText, state, 3, 32180);
    XCDriverControlCondition* info = new XCDriverControlCondition();
    m_support->addInfoConditions(n, info);
    XCDriverControlValue* value = newDetectedValue(reference(L"AELD", n), levels.threshold, 32295,
                                                   {0xFFFFFF, 0x0000FF}, {0xFFFFFF, 0x890089});
    m_support->addDetectedCondition(n, value);
    XCDriverControl* label = newChannelLabel(n);
    XCDriverControl* reset = newCommandButton(24544, state, 16.0, state, {3}, 32292, 0, F::Left);
    XCDriverControl* rfc = newCommandButton(kDisconnectCommandTextId, reference(L"RFC", n), 1.0, state,
                                            {0, 1}, 32294, 32206, F::Left);
    XCDriverControl* setup = newSetupButton(n, 32293, F::Left);

    const int ledWidth = m_support->getImageWidth();
    int rowHeight = m_support->getImageHeight();
    XCDriverLayoutHorizontal* top = new XCDriverLayoutHorizontal(metrics);
    top->addControl(led, ledWidth, true);
    top->addGap(kSizeSymbol0);
    top->addControl(stateText, 100, true);
    if (XCDriverControl* image = newChannelImage(n)) {
        top->addGap(kSizeSymbol0);
        top->addControl(image, m_imageWidth, true);
        rowHeight = std::min(rowHeight, m_imageHeight);
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(top, rowHeight);
    column->addGap(kSizeSymbol0);
    column->addControl(info, kSizeSymbol1, true);
    column->addGap(50);
    column->addControl(value, kSizeSymbol1, true);
    column->addGap(50);
    if (label != nullptr)
        column->addControl(label, kSizeSymbol1, true);
    else
        column->addGap(rowHeightMm());
    for (XCDriverControl* button : {reset, rfc, setup}) {
        column->addGap(kSizeSymbol0);
        column->addControl(button, kSizeSymbol0, true);
    }
    column->addGap(kSizeSymbol0);
    return newChannelBox(n, newBarRow(bar, 50, column));
}

XCDriverControlBox* XCViewXmlCreatorTITO::buildInactiveChannelBox(int n) {
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addControl(newInactiveCondition(n), 100, true);
    return newChannelBox(n, column);
}

XCDriverLayout* XCViewXmlCreatorTITO::buildCommandRow() {
    XCDriverControlForceValues* resetAll = new XCDriverControlForceValues();
    resetAll->addText(textId(24544).data());
    XCDriverControlShowLogger* table = new XCDriverControlShowLogger();
    table->table = true;
    table->button = true;
    table->addText(textId(32209).data());
    for (int n = 1; n <= XCRelayChannelStates::kChannels; ++n) {
        if (relay()->channelStates().getChannelType(n) == 0)
            continue;
        const XCWString state = reference(L"ST", n);
        if (variableExists(XCWString((L"ST" + std::to_wstring(n)).c_str()))) {
            XCDriverControlForceValues::SVariable* command = resetAll->addVariable(state.data(), 16.0, true);
            resetAll->addVariableCondition(command, state.data(), 3, 3);
            resetAll->addEnableCondition(state.data(), 3, 3);
        }
        table->addVariable(reference(L"HST", n).data());
    }
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(resetAll, 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(table, 50, true);
    row->addGap(kSizeSymbol0);
    return row;
}
