#include "selections/XCReadChannelSetupXmlCreatorFINID.h"

#include <vector>

#include "drivers/relays/XCDriverDeviceFINID.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// A key of the configuration read; a missing key counts as 0.
int finidSetting(const XmlNode* information, const wchar_t* key) {
    return information != nullptr ? information->getChildInt(key, 0) : 0;
}

} // namespace

XCReadChannelSetupXmlCreatorFINID::XCReadChannelSetupXmlCreatorFINID(XCDriver* driver,
                                                                     const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorRelay(driver, metrics, 1), body(nullptr) {}

XCReadChannelSetupXmlCreatorFINID::~XCReadChannelSetupXmlCreatorFINID() = default;

XCDriverDeviceFINID* XCReadChannelSetupXmlCreatorFINID::relay() const {
    return dynamic_cast<XCDriverDeviceFINID*>(driver);
}

const XmlNode* XCReadChannelSetupXmlCreatorFINID::information() const {
    const XmlNode* root = configuration.getRoot();
    return root != nullptr ? root->findNode(L"information") : nullptr;
}

bool XCReadChannelSetupXmlCreatorFINID::readChannel(int) {
    XCDriverDeviceFINID* finid = relay();
    return finid != nullptr && finid->requestProtectionRead(configuration) && information() != nullptr;
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorFINID::buildThresholdBox(const XmlNode* info, int channel) {
    XCDriverControlComboBox* list = newList(32887, listId(channel, L"threshold"));
    const int selected = finidSetting(info, L"firedCurrent");
    const std::vector<int> currents = relay()->getThresholdCurrents();
    for (size_t i = 0; i < currents.size(); ++i)
        list->addOptionWithNumberText(static_cast<double>(i), currents[i] / 1000.0, 3, nullptr,
                                      static_cast<int>(i) == selected);
    return wrapList(list, L"A", 32887);
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorFINID::buildDelayBox(const XmlNode* info, int channel) {
    XCDriverControlComboBox* list = newList(32888, listId(channel, L"delay"));
    const int selected = finidSetting(info, L"firedDelay");
    const std::vector<int> delays = relay()->getDelayTimes();
    for (size_t i = 0; i < delays.size(); ++i) {
        const bool chosen = static_cast<int>(i) == selected;
        // The relay's two mode codes (instantaneous, selective) are texts.
        if (delays[i] == 0 || delays[i] == 1)
            list->addOptionWithTexts(static_cast<double>(i), {textId(delays[i] == 0 ? 32171 : 32148)},
                                     nullptr, chosen);
        else
            list->addOptionWithNumberText(static_cast<double>(i), delays[i] / 1000.0, 3, nullptr, chosen);
    }
    return wrapList(list, L"s", 32888);
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorFINID::buildReconnectionBox(const XmlNode* info) {
    XCDriverControlLabel* enabled =
        newLabel({textId(32197), XCWString(L": "),
                  textId(finidSetting(info, L"reconnectionEnabled") != 0 ? 714 : 32958)});
    XCDriverControlLabel* latch =
        newLabel({textId(32957), XCWString(L": "),
                  textId(finidSetting(info, L"reconnectionLatchPolarity") != 0 ? 32132 : 32131)});
    XCDriverDeviceFINID* finid = relay();
    auto sequenceBox = [&](const wchar_t* key, const std::vector<XCReconnectionSequence>& list, int caption) {
        const int k = finidSetting(info, key);
        if (k > 0 && static_cast<size_t>(k) < list.size())
            return buildSequenceBox(&list[static_cast<size_t>(k)], caption);
        return buildSequenceBox(nullptr, caption);
    };
    XCDriverControlBox* differential =
        sequenceBox(L"reconnectionDifferentialTime", finid->getDifferentialSequences(), 32940);
    XCDriverControlBox* shortCircuit =
        sequenceBox(L"reconnectionShortCircuitTime", finid->getShortCircuitSequences(), 32941);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(enabled, kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(latch, kSizeSymbol1, true);
    column->addGap(kSizeSymbol0);
    column->addControl(differential, 50, true);
    column->addGap(kSizeSymbol0);
    column->addControl(shortCircuit, 50, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* frame = new XCDriverLayoutHorizontal(metrics);
    frame->addGap(kSizeSymbol0);
    frame->addOwnedLayout(column, 100);
    frame->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    setStandardFont(box);
    box->addText(textId(32953).data());
    box->layout = frame;
    return box;
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorFINID::buildChannel(int channel) {
    const XmlNode* info = information();
    XCDriverControlBox* threshold = buildThresholdBox(info, channel);
    XCDriverControlBox* delay = buildDelayBox(info, channel);
    body = buildProtectionWithReconnection(threshold, delay, buildReconnectionBox(info));
    // The page has no single channel box: its boxes sit in the body.
    return nullptr;
}

XCDriverLayout* XCReadChannelSetupXmlCreatorFINID::wrapChannelBox(XCDriverControlBox*) {
    XCDriverLayout* out = body;
    body = nullptr;
    return out;
}
