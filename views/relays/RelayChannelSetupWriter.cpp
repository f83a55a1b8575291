#include "views/relays/RelayChannelSetupWriter.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "drivers/framework/XCDriver.h"
#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "drivers/relays/XCDriverDeviceFINID.h"
#include "drivers/relays/XCDriverDeviceRALON.h"
#include "drivers/relays/XCDriverDeviceTITO.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "views/framework/XCPostedSetupVariables.h"
#include "views/relays/RelayViews.h"

namespace {

// One model of the table.
struct RelaySetupRow {
    const wchar_t* type;
    int firstChannel;
    int lastChannel;
    // The largest value a field may take before the driver's own check
    // (RALON: its 8-bit indexes).
    int64_t maximum;
    int (*write)(XCDriver* driver, const RelaySetupValues& values);
};

int writeRALON(XCDriver* driver, const RelaySetupValues& values) {
    auto* relay = dynamic_cast<XCDriverDeviceRALON*>(driver);
    if (relay == nullptr)
        return 0;
    XCDriverDeviceRALON::CChannelCfg cfg(values.channel);
    cfg.thresholdIndex = static_cast<uint8_t>(values.threshold);
    cfg.delayIndex = static_cast<uint8_t>(values.delay);
    return relay->requestWriteChannelCfg(cfg) ? 1 : 0;
}

// Only BAGIK channels have an off-delay.
void relayDelayOff(XCDriverDeviceTITO::CChannelCfg&, int64_t) {}
void relayDelayOff(XCDriverDeviceBAGIK::CChannelCfg& cfg, int64_t delayOff) {
    cfg.delayOff = static_cast<int32_t>(delayOff);
}

template <class Relay> int writeEightChannel(XCDriver* driver, const RelaySetupValues& values) {
    auto* relay = dynamic_cast<Relay*>(driver);
    if (relay == nullptr)
        return 0;
    typename Relay::CChannelCfg cfg(values.channel);
    cfg.threshold = static_cast<int32_t>(values.threshold);
    cfg.delay = static_cast<int32_t>(values.delay);
    relayDelayOff(cfg, values.delayOff);
    return relay->requestWriteChannelCfg(cfg) ? 1 : 0;
}

// The set-up document of the one-channel relays: "main" / "information" /
// (the channel's element when named) "firedCurrent" and "firedDelay", the
// indexes into the relay's tables.
void fillSetupDocument(XmlDocument& document, const wchar_t* channelElement, const RelaySetupValues& values) {
    XmlNode* target = document.createRoot(L"main")->addChild(L"information");
    if (channelElement != nullptr)
        target = target->addChild(channelElement);
    wchar_t number[24];
    std::swprintf(number, 24, L"%d", static_cast<int>(values.threshold));
    target->setChildText(L"firedCurrent", XCWString(number));
    std::swprintf(number, 24, L"%d", static_cast<int>(values.delay));
    target->setChildText(L"firedDelay", XCWString(number));
}

int writeLIJIS(XCDriver* driver, const RelaySetupValues& values) {
    auto* relay = dynamic_cast<XCDriverDeviceLIJIS*>(driver);
    if (relay == nullptr)
        return 0;
    XmlDocument document;
    fillSetupDocument(document, nullptr, values);
    return relay->requestProtectionWrite(document) ? 1 : 0;
}

// The channel travels in the element's name ("channel2"), from which the
// driver takes it.
int writeHUZIX_MODOR(XCDriver* driver, const RelaySetupValues& values) {
    auto* relay = dynamic_cast<XCDriverDeviceHUZIX_MODOR*>(driver);
    if (relay == nullptr)
        return 0;
    wchar_t element[24];
    std::swprintf(element, 24, L"channel%d", values.channel);
    XmlDocument document;
    fillSetupDocument(document, element, values);
    return relay->requestWriteChannelSetup(document) ? 1 : 0;
}

// The FINID's one channel: the indexes of its trip-current (0 to 8) and
// trip-delay (0 to 12) tables, handed to the relay as a set-up document.
int writeFINID(XCDriver* driver, const RelaySetupValues& values) {
    auto* relay = dynamic_cast<XCDriverDeviceFINID*>(driver);
    if (relay == nullptr || values.threshold > 8)
        return 0;
    XmlDocument document;
    fillSetupDocument(document, nullptr, values);
    return relay->requestProtectionWrite(document) ? 1 : 0;
}

const RelaySetupRow kRelaySetupRows[] = {
    {L"RALON", 1, 4, 255, &writeRALON},
    {L"TITO", 1, 8, INT32_MAX, &writeEightChannel<XCDriverDeviceTITO>},
    {L"BAGIK", 1, 8, INT32_MAX, &writeEightChannel<XCDriverDeviceBAGIK>},
    {L"LIJIS", 1, 1, INT32_MAX, &writeLIJIS},
    {L"HUZIX", 0, 3, INT32_MAX, &writeHUZIX_MODOR},
    {L"MODOR", 0, 3, INT32_MAX, &writeHUZIX_MODOR},
    {L"FINID", 1, 1, 12, &writeFINID},
};

const RelaySetupRow* relaySetupRow(const wchar_t* type) {
    for (const RelaySetupRow& row : kRelaySetupRows)
        if (std::wcscmp(row.type, type) == 0)
            return &row;
    return nullptr;
}

int runRelaySetupWrite(const wchar_t* type, XCDriver* driver, const std::vector<XCWString>& params,
                       XmlDocument& posted) {
    const RelaySetupRow* row = relaySetupRow(type);
    if (row == nullptr || driver == nullptr || std::wcscmp(driver->getType(), row->type) != 0)
        return 0;
    int channel = 0;
    if (!relaySetupChannel(params, channel) || channel < row->firstChannel || channel > row->lastChannel)
        return 0;
    RelaySetupValues values = collectRelaySetupValues(posted, driver->getName(), channel);
    if (values.invalid || !values.hasThreshold || !values.hasDelay)
        return 0;
    if (values.threshold > row->maximum || values.delay > row->maximum || values.delayOff > row->maximum)
        return 0;
    return row->write(driver, values);
}

} // namespace

RelaySetupValues collectRelaySetupValues(const XmlDocument& posted, const XCWString& deviceName,
                                         int channel) {
    RelaySetupValues values;
    values.channel = channel;
    std::vector<XCPostedSetupVariable> variables;
    if (readPostedSetupVariables(posted, L"channel", deviceName, variables) == PostedSetupBadValue) {
        values.invalid = true;
        return values;
    }
    // A later element overwrites an earlier one.
    for (const XCPostedSetupVariable& variable : variables) {
        if (variable.index != channel)
            continue;
        int64_t* target = nullptr;
        bool* seen = nullptr;
        if (variable.field.equals(L"threshold")) {
            target = &values.threshold;
            seen = &values.hasThreshold;
        } else if (variable.field.equals(L"delay")) {
            target = &values.delay;
            seen = &values.hasDelay;
        } else if (variable.field.equals(L"delayOff")) {
            target = &values.delayOff;
            seen = &values.hasDelayOff;
        } else {
            continue;
        }
        if (variable.value < 0) {
            values.invalid = true;
            continue;
        }
        *target = variable.value;
        *seen = true;
    }
    return values;
}

int writeSetupCallbackRALON(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString&) {
    return runRelaySetupWrite(L"RALON", driver, params, posted);
}

int writeSetupCallbackTITO(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                           const XCWString&) {
    return runRelaySetupWrite(L"TITO", driver, params, posted);
}

int writeSetupCallbackBAGIK(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString&) {
    return runRelaySetupWrite(L"BAGIK", driver, params, posted);
}

int writeSetupCallbackLIJIS(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString&) {
    return runRelaySetupWrite(L"LIJIS", driver, params, posted);
}

// One unit for both models: the driver's own model token picks the row.
int writeSetupCallbackHUZIX_MODOR(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                                  const XCWString&) {
    const bool modor = driver != nullptr && std::wcscmp(driver->getType(), L"MODOR") == 0;
    return runRelaySetupWrite(modor ? L"MODOR" : L"HUZIX", driver, params, posted);
}

int writeSetupCallbackFINID(XCDriver* driver, const std::vector<XCWString>& params, XmlDocument& posted,
                            const XCWString&) {
    return runRelaySetupWrite(L"FINID", driver, params, posted);
}
