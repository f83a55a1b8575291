/*
 * Builds the page of one relay channel from the record that readChannel stores in cfg.
 * buildChannel creates two dependency entries first; the threshold box then adds the options that
 * trigger them and the delay box the option they switch off. Both lists must therefore be built in
 * buildChannel, before the base class writes the dependencies. wrapChannelBox only puts a margin
 * around the finished box.
 */
#include "selections/XCReadChannelSetupXmlCreatorRALON.h"

#include <string>

#include "foundation/text/LanguageTable.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Currents below 0.1 A need two decimals: 0.03 would be rounded to 0.0 with one, while 0.3 is
// exact with one.
int ralonCurrentDecimals(double amperes) {
    return amperes >= 0.1 ? 1 : 2;
}

} // namespace

XCReadChannelSetupXmlCreatorRALON::XCReadChannelSetupXmlCreatorRALON(XCDriver* driver,
                                                                     const XCDriverLayoutMetrics* metrics)
    : XCReadChannelSetupXmlCreatorRelay(driver, metrics, XCDriverDeviceRALON::kChannels),
      lowThresholdEntry(nullptr), zeroThresholdEntry(nullptr) {}

XCReadChannelSetupXmlCreatorRALON::~XCReadChannelSetupXmlCreatorRALON() = default;

XCDriverDeviceRALON* XCReadChannelSetupXmlCreatorRALON::relay() const {
    return dynamic_cast<XCDriverDeviceRALON*>(driver);
}

// The record is made anew for the channel before the request, so no value of a channel read
// earlier stays in it. A driver of another type fails here, which the box builders rely on when
// they use relay() without a test.
bool XCReadChannelSetupXmlCreatorRALON::readChannel(int channel) {
    XCDriverDeviceRALON* ralon = relay();
    cfg = XCDriverDeviceRALON::CChannelCfg(channel);
    return ralon != nullptr && ralon->requestReadChannelCfg(cfg);
}

XCDriverControlBox*
XCReadChannelSetupXmlCreatorRALON::buildThresholdBox(const XCDriverDeviceRALON::CChannelCfg& record,
                                                     int channel) {
    XCDriverDeviceRALON* ralon = relay();
    // The same id names the list and its dependency conditions, so both must come from this one
    // string.
    const XCWString id = listId(channel, L"threshold");
    XCDriverControlComboBox* list = newList(32887, id);
    // The extra thresholds sit at the end of the relay's list and are left out of the normal
    // options. With 10 thresholds, 2 of them extra, the loop offers 0..7.
    const int count = ralon->getThresholdCount() - ralon->getExtraThresholdCount();
    for (int i = 0; i < count; ++i) {
        const double amperes = ralon->getThresholdValue(i);
        const bool selected = i == record.thresholdIndex;
        if (amperes == 0.0) {
            list->addOptionWithTexts(i, {getLanguageString(32149)}, nullptr, selected);
            // The dependency names an option by its index written with three decimals, so option 4
            // is "4.000".
            dependencies.addFrom(zeroThresholdEntry, id.data(), optionValueText(i).data(), true);
        } else {
            list->addOptionWithNumberText(i, amperes, ralonCurrentDecimals(amperes), nullptr, selected);
            if (amperes <= 0.03)
                dependencies.addFrom(lowThresholdEntry, id.data(), optionValueText(i).data(), true);
        }
    }
    // A threshold of the extra list is shown as one more option, under its
    // own index: the value the set-up write takes back must set the same
    // threshold again.
    const int index = record.thresholdIndex;
    // The loop cannot have selected such an index, so this option is added as the selected one.
    // With 8 normal and 2 extra thresholds, index 9 adds one option with the value 9; an index
    // beyond the extra ones adds nothing.
    if (index >= count && index < count + ralon->getExtraThresholdCount()) {
        const double amperes = ralon->getThresholdValue(index);
        if (amperes != 0.0) {
            list->addOptionWithNumberText(index, amperes, ralonCurrentDecimals(amperes), nullptr, true);
            if (amperes <= 0.03)
                dependencies.addFrom(lowThresholdEntry, id.data(), optionValueText(index).data(), true);
        }
    }
    return wrapList(list, L"A", 32887);
}

XCDriverControlBox*
XCReadChannelSetupXmlCreatorRALON::buildDelayBox(const XCDriverDeviceRALON::CChannelCfg& record,
                                                 int channel) {
    XCDriverDeviceRALON* ralon = relay();
    const XCWString id = listId(channel, L"delay");
    XCDriverControlComboBox* list = newList(32888, id);
    const int count = ralon->getDelayCount();
    for (int i = 0; i < count; ++i) {
        const int delay = ralon->getDelay(i);
        const bool selected = i == record.delayIndex;
        // 1 and 2 are codes, not milliseconds, and are shown as text.
        if (delay == 1 || delay == 2) {
            XCWString caption;
            formatDelayTimeText(delay, caption);
            list->addOptionWithTexts(i, {caption}, nullptr, selected);
            if (delay == 1) {
                // Only code 1 becomes a target of the dependencies, with false as the state it is
                // given; code 2 stays selectable at every threshold.
                dependencies.addTo(lowThresholdEntry, id.data(), optionValueText(i).data(), false);
                dependencies.addTo(zeroThresholdEntry, id.data(), optionValueText(i).data(), false);
            }
        } else {
            const double seconds = delay / 1000.0;
            // Uses as many decimals as the steps need: 20 ms is 0.02, 300 ms is 0.3, 750 ms is
            // 0.75 and 5000 ms is 5. Comparing with 0.75 works because 750 / 1000.0 is exactly
            // that value.
            const int decimals = seconds >= 1.0 ? 0 : seconds == 0.75 ? 2 : seconds >= 0.1 ? 1 : 2;
            list->addOptionWithNumberText(i, seconds, decimals, nullptr, selected);
        }
    }
    return wrapList(list, L"s", 32888);
}

XCDriverControlBox*
XCReadChannelSetupXmlCreatorRALON::buildReconnectionBox(const XCDriverDeviceRALON::CChannelCfg& record) {
    if (record.variant != 2)
        return nullptr;
    XCDriverDeviceRALON* ralon = relay();
    const int c = record.reconnectionSequenceIndex;
    // Index 0 means that no sequence is set. It and an index past the list still give a box, with
    // text 358 in its rows, whereas a null result means the model has no reconnection at all.
    if (c != 0 && c < ralon->getSequenceCount()) {
        const XCReconnectionSequence sequence = ralon->getSequence(c);
        // The sequence is a local object; its text is taken during the call, so the pointer need
        // not outlive it.
        return buildSequenceBox(&sequence, 32288);
    }
    return buildSequenceBox(nullptr, 32288);
}

XCDriverControlBox* XCReadChannelSetupXmlCreatorRALON::buildChannel(int channel) {
    // Both entries must exist before the two box builders run, since these pass the pointers on.
    lowThresholdEntry = dependencies.addDependency();
    zeroThresholdEntry = dependencies.addDependency();
    XCDriverControlBox* threshold = buildThresholdBox(cfg, channel);
    XCDriverControlBox* delay = buildDelayBox(cfg, channel);
    XCDriverControlLabel* polarity =
        newLabel({textId(32884), XCWString(L": "), textId(cfg.polarityNC ? 32886 : 32885)});
    XCDriverControlBox* reconnection = buildReconnectionBox(cfg);
    // The shares add up to 100 either way: 30, 30 and 40 with a reconnection box, 50 and 50
    // without. The polarity line has a fixed height and takes no share.
    const int share = reconnection != nullptr ? 30 : 50;
    XCDriverLayoutVertical* inner = new XCDriverLayoutVertical(metrics);
    inner->addGap(kSizeSymbol1);
    inner->addControl(threshold, share, true);
    inner->addGap(kSizeSymbol1);
    inner->addControl(delay, share, true);
    inner->addGap(kSizeSymbol1);
    if (reconnection != nullptr) {
        inner->addControl(reconnection, 40, true);
        inner->addGap(kSizeSymbol1);
    }
    inner->addControl(polarity, kSizeSymbol1, true);
    inner->addGap(kSizeSymbol1);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol1);
    row->addOwnedLayout(inner, 100);
    row->addGap(kSizeSymbol1);
    XCDriverControlBox* box = new XCDriverControlBox();
    // The caption uses the channel number in the record, which readChannel set from the requested
    // channel.
    addChannelCaption(box, cfg.channel);
    box->layout = row;
    return box;
}

XCDriverLayout* XCReadChannelSetupXmlCreatorRALON::wrapChannelBox(XCDriverControlBox* box) {
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addControl(box, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* outer = new XCDriverLayoutHorizontal(metrics);
    outer->addGap(kSizeSymbol0);
    outer->addOwnedLayout(column, 100);
    outer->addGap(kSizeSymbol0);
    return outer;
}
