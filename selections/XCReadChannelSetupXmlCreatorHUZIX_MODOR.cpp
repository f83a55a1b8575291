#include "selections/XCReadChannelSetupXmlCreatorHUZIX_MODOR.h"

#include <cwchar>
#include <vector>

#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

XCReadChannelSetupXmlCreatorHUZIX_MODOR::XCReadChannelSetupXmlCreatorHUZIX_MODOR(
    XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorRelay(driver, metrics, XCDriverDeviceHUZIX_MODOR::kMaxChannels, 0),
      m_channel(nullptr), m_channelIndex(0) {}

XCReadChannelSetupXmlCreatorHUZIX_MODOR::~XCReadChannelSetupXmlCreatorHUZIX_MODOR() = default;

XCDriverDeviceHUZIX_MODOR* XCReadChannelSetupXmlCreatorHUZIX_MODOR::relay() const {
    return dynamic_cast<XCDriverDeviceHUZIX_MODOR*>(driver);
}

bool XCReadChannelSetupXmlCreatorHUZIX_MODOR::readChannel(int channel) {
    XCDriverDeviceHUZIX_MODOR* huzix = relay();
    if (huzix == nullptr || !huzix->requestReadChannelSetup(m_config) || m_config.getRoot() == nullptr)
        return false;
    // The relay's channels only, and only one that answered.
    XmlNode* information = m_config.getRoot()->findNode(L"information");
    m_channel = information != nullptr ? information->findNodeFormat(L"channel%d", channel) : nullptr;
    m_channelIndex = channel;
    return m_channel != nullptr && m_channel->findNode(L"firedCurrent") != nullptr;
}

int XCReadChannelSetupXmlCreatorHUZIX_MODOR::channelValue(const wchar_t* key) const {
    XCWString text;
    m_channel->getChildText(text, key, L"");
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorHUZIX_MODOR::buildChannel(int channel) {
    XCDriverControlComboBox* list = newList(32887, listId(channel, L"threshold"));
    const int current = channelValue(L"firedCurrent");
    const std::vector<int> table = relay()->getTripCurrentTable();
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
        list->addOptionWithNumberText(i, table[static_cast<size_t>(i)], 0, nullptr,
                                      table[static_cast<size_t>(i)] == current);
    return wrapList(list, L"mA", 32887);
}

XCDriverLayout* XCReadChannelSetupXmlCreatorHUZIX_MODOR::wrapChannelBox(XCDriverControlBox* thresholdBox) {
    XCDriverControlComboBox* list = newList(32888, listId(m_channelIndex, L"delay"));
    const int configured = channelValue(L"firedDelay");
    const std::vector<int> table = relay()->getTripDelayTable();
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        const int delay = table[static_cast<size_t>(i)];
        addDelayOption(list, i, delay, delay, delay == configured);
    }
    XCDriverControlBox* delayBox = wrapList(list, L"ms", 32888);

    XCWString stored;
    m_channel->getChildText(stored, L"preAlarmThreshold", L"");
    if (stored.length() > 63)
        stored.assignLeft(XCWString(stored), 63);
    XCDriverControlLabel* threshold =
        newCaptionLabel(32133, {channelValue(L"preAlarmThreshold") <= 0 ? textId(32149) : stored});
    const int modeTexts[] = {36454, 35460, 15193};
    const int mode = channelValue(L"preAlarmWorkMode");
    XCDriverControlLabel* workMode =
        newCaptionLabel(32197, {mode >= 0 && mode <= 2 ? textId(modeTexts[mode]) : XCWString(L"?")});
    XCDriverLayoutVertical* preAlarmColumn = new XCDriverLayoutVertical(metrics);
    preAlarmColumn->addGap(kSizeSymbol0);
    preAlarmColumn->addControl(threshold, 45, true);
    preAlarmColumn->addGap(kSizeSymbol1);
    preAlarmColumn->addControl(workMode, 45, true);
    preAlarmColumn->addGap(10);
    XCDriverControlBox* preAlarm = newBox(32190, framed(preAlarmColumn));

    XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
    left->addGap(kSizeSymbol0);
    left->addControl(thresholdBox, 50, true);
    left->addGap(kSizeSymbol0);
    left->addControl(delayBox, 50, true);
    left->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
    right->addGap(kSizeSymbol0);
    right->addControl(preAlarm, 100, true);
    right->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* body = new XCDriverLayoutHorizontal(metrics);
    body->addGap(kSizeSymbol0);
    body->addOwnedLayout(left, 50);
    body->addGap(kSizeSymbol0);
    body->addOwnedLayout(right, 50);
    body->addGap(kSizeSymbol0);
    return body;
}
