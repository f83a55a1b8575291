/*
 * Writes per-channel alarm flags and a leakage value for a relay whose channel count is read from
 * the device at run time. appendDeviceState first asks isPreAlarm and isTripped, both built on
 * latchedWith, and their answer decides which values a channel gets. The three add methods tie
 * view widgets to the ids written there, so a renamed id has to change in both places.
 */
#include "selections/XCSupportVariablesHUZIX_MODOR.h"

#include <cstdio>

#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"
#include "formulas/XCEvaluator.h"
#include "views/framework/XCDriverControlValue.h"

namespace {

bool huzixModorAccepts(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceHUZIX_MODOR*>(driver) != nullptr;
}

const RelaySupportModel kHUZIX_MODORSupportModel = {
    {L"LIJIS-status_grayed.png", L"LIJIS-status_on.png", L"LIJIS-status_on_alarm.png",
     L"LIJIS-status_off.png"},
    40,
    XCDriverDeviceHUZIX_MODOR::kMaxChannels,
    false,
    &huzixModorAccepts,
    nullptr,
    nullptr,
};

} // namespace

XCSupportVariablesHUZIX_MODOR::XCSupportVariablesHUZIX_MODOR()
    : XCSupportVariablesRelay(kHUZIX_MODORSupportModel) {}

XCSupportVariablesHUZIX_MODOR::~XCSupportVariablesHUZIX_MODOR() = default;

// True when the given bit is set together with at least one of bits 9, 1 and 10. For bit 2, bits
// 10 and 2 both set give true, while bit 2 alone gives false.
bool XCSupportVariablesHUZIX_MODOR::latchedWith(int channel, int bit) {
    wchar_t pattern[256];
    // The size argument of swprintf counts wide characters, not bytes, hence the division. The
    // same bit fills all three placeholders.
    std::swprintf(
        pattern, sizeof(pattern) / sizeof(pattern[0]),
        L"({BIT_STATUS#_9}==1 && {BIT_STATUS#_%d}==1) ||({BIT_STATUS#_1}==1 && {BIT_STATUS#_%d}==1) "
        L"||({BIT_STATUS#_10}==1 && {BIT_STATUS#_%d}==1)",
        bit, bit, bit);
    std::unique_ptr<XCEvaluator> evaluator;
    return testExpression(evaluator, pattern, channel);
}

int XCSupportVariablesHUZIX_MODOR::isPreAlarm(int channel) {
    return latchedWith(channel, 2) ? 1 : 0;
}

int XCSupportVariablesHUZIX_MODOR::isTripped(int channel) {
    return latchedWith(channel, 4) ? 1 : 0;
}

void XCSupportVariablesHUZIX_MODOR::appendDeviceState(std::string& text, const std::string& device) {
    auto* relay = static_cast<XCDriverDeviceHUZIX_MODOR*>(driver);
    // The relay's own count (1 HUZIX, 4 MODOR): both models run under the
    // one driver type, so the type token cannot tell them apart.
    const int channels = relay->getChannelCount();
    // Channels count from 1, and the number becomes part of each id, as in trippedActive1 and
    // AELValue_1.
    for (int c = 1; c <= channels; ++c) {
        const std::string n = std::to_string(c);
        const double leakage = relay->getChannelStateValue(c);
        // A latched channel reports both flags as 0 and gets no AELValue_ element, so its leakage
        // value is absent from the answer.
        if (isPreAlarm(c) || isTripped(c)) {
            appendStateVariable(text, device, "prealarmTripped" + n, valueFragment("0"));
            appendStateVariable(text, device, "trippedActive" + n, valueFragment("0"));
            continue;
        }
        // For a channel that is not latched, the flags come straight from the relay, using the
        // same bits 2 and 4 as the latch tests.
        appendStateVariable(text, device, "prealarmTripped" + n,
                            valueFragment(relay->isChannelFlagSet(c, 2) ? "1" : "0"));
        appendStateVariable(text, device, "trippedActive" + n,
                            valueFragment(relay->isChannelFlagSet(c, 4) ? "1" : "0"));
        char value[64];
        std::snprintf(value, sizeof(value), "%0.2f", leakage);
        appendStateVariable(text, device, "AELValue_" + n, valueFragment(value));
    }
}

// The condition covers 0 to 1500 rather than a single flag value, because AELValue_ carries a
// measurement. Like the two methods below, it returns 1 even for a null widget.
int XCSupportVariablesHUZIX_MODOR::addLeakageCondition(XCDriverControlValue* widget, int channel) {
    if (widget != nullptr)
        widget->addCondition(reference(L"AELValue_", channel).data(), 0.0, 1500.0);
    return 1;
}

int XCSupportVariablesHUZIX_MODOR::addPreAlarmCondition(XCDriverControlValue* widget, int channel) {
    if (widget != nullptr)
        widget->addCondition(reference(L"prealarmTripped", channel).data(), 1.0, 1.0);
    return 1;
}

int XCSupportVariablesHUZIX_MODOR::addTrippedCondition(XCDriverControlValue* widget, int channel) {
    if (widget != nullptr)
        widget->addCondition(reference(L"trippedActive", channel).data(), 1.0, 1.0);
    return 1;
}
