/*
 * Plugs the BAGIK relay into the shared relay code by filling one model record with image names,
 * numbers and callbacks, which the constructor hands to the base class.
 */
#include "selections/XCSupportVariablesBAGIK.h"

#include "drivers/relays/XCDriverDeviceBAGIK.h"

namespace {

bool bagikAccepts(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceBAGIK*>(driver) != nullptr;
}

// The static_cast is unchecked, so the driver must already have passed bagikAccepts;
// bagikReconnectionSteps depends on the same condition.
int bagikChannelType(XCDriver* driver, int channel) {
    return static_cast<XCDriverDeviceBAGIK*>(driver)->channelStates().getChannelType(channel);
}

// A channel in relay mode has no reconnection states.
bool bagikReconnectionSteps(XCDriver* driver, int channel) {
    const XCRelayChannelStates& states = static_cast<XCDriverDeviceBAGIK*>(driver)->channelStates();
    return states.hasChannelReconnection(channel) && !states.isChannelRelayMode(channel);
}

const RelaySupportModel kBAGIKSupportModel = {
    {L"BAGIK-status_grayed.png", L"BAGIK-status_on.png", L"BAGIK-status_on_alarm.png",
     L"BAGIK-status_off.png"},
    19,
    8,
    true,
    &bagikAccepts,
    &bagikChannelType,
    &bagikReconnectionSteps,
};

} // namespace

XCSupportVariablesBAGIK::XCSupportVariablesBAGIK() : XCSupportVariablesRelay(kBAGIKSupportModel) {}

XCSupportVariablesBAGIK::~XCSupportVariablesBAGIK() = default;
