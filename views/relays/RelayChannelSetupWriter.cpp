#include "views/relays/RelayChannelSetupWriter.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

#include "drivers/framework/XCDriver.h"
#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "drivers/relays/XCDriverDeviceRALON.h"
#include "drivers/relays/XCDriverDeviceTITO.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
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

const RelaySetupRow kRelaySetupRows[] = {
    {L"RALON", 1, 4, 255, &writeRALON},
    {L"TITO", 1, 8, INT32_MAX, &writeEightChannel<XCDriverDeviceTITO>},
    {L"BAGIK", 1, 8, INT32_MAX, &writeEightChannel<XCDriverDeviceBAGIK>},
};

const RelaySetupRow* relaySetupRow(const wchar_t* type) {
    for (const RelaySetupRow& row : kRelaySetupRows)
        if (std::wcscmp(row.type, type) == 0)
            return &row;
    return nullptr;
}

// The decimal integer at text (blanks and a sign allowed, no digits 0);
// false when the number does not fit an int.
bool relayScopeNumber(const wchar_t* text, int& out) {
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(text, &end, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

// A posted value: a finite decimal number, truncated toward zero, inside
// 0..maximum; false for anything else.
bool relayPostedNumber(const XCWString& text, int64_t maximum, int64_t& out) {
    const wchar_t* p = text.data();
    while (std::iswspace(static_cast<wint_t>(*p)))
        ++p;
    if (*p == L'\0')
        return false;
    wchar_t* end = nullptr;
    const double value = std::wcstod(p, &end);
    while (end != nullptr && std::iswspace(static_cast<wint_t>(*end)))
        ++end;
    if (end == p || end == nullptr || *end != L'\0' || !std::isfinite(value))
        return false;
    const double truncated = std::trunc(value);
    if (truncated < 0.0 || truncated > static_cast<double>(maximum))
        return false;
    out = static_cast<int64_t>(truncated);
    return true;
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
    const XmlNode* root = posted.getRoot();
    if (root == nullptr)
        return values;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* element = *it;
        if (!(element->getName() == XCWString(L"variable")))
            continue;
        XCWString id, scope, qualifier, device, field, text;
        element->getChildText(id, L"id", L"");
        splitQualifiedVariableName(id, scope, qualifier, device, field, false);
        if (!device.equals(deviceName.data()) || std::wcsncmp(scope.data(), L"channel", 7) != 0)
            continue;
        int scoped = 0;
        if (!relayScopeNumber(scope.data() + 7, scoped) || scoped != channel)
            continue;
        int64_t* target = nullptr;
        bool* seen = nullptr;
        if (field.equals(L"threshold")) {
            target = &values.threshold;
            seen = &values.hasThreshold;
        } else if (field.equals(L"delay")) {
            target = &values.delay;
            seen = &values.hasDelay;
        } else if (field.equals(L"delayOff")) {
            target = &values.delayOff;
            seen = &values.hasDelayOff;
        } else {
            continue;
        }
        element->getChildText(text, L"value", L"");
        // A later element overwrites an earlier one.
        if (relayPostedNumber(text, INT32_MAX, *target)) {
            *seen = true;
        } else {
            values.invalid = true;
        }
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
