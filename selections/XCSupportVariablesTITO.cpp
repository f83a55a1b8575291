/*
 * Configures the shared relay logic for eight TITO channels with lamp and text codes; the two
 * hooks let the base write zeros for disabled channels and tell channels with reconnection steps
 * from the rest.
 */
#include "selections/XCSupportVariablesTITO.h"

#include "drivers/relays/XCDriverDeviceTITO.h"

namespace {

bool titoAccepts(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceTITO*>(driver) != nullptr;
}

// The cast relies on titoAccepts having passed the driver in attach.
int titoChannelType(XCDriver* driver, int channel) {
    return static_cast<XCDriverDeviceTITO*>(driver)->channelStates().getChannelType(channel);
}

bool titoReconnectionSteps(XCDriver* driver, int channel) {
    return static_cast<XCDriverDeviceTITO*>(driver)->channelStates().hasChannelReconnection(channel);
}

const RelaySupportModel kTITOSupportModel = {
    {L"TITO-status_grayed.png", L"TITO-status_on.png", L"TITO-status_on_alarm.png", L"TITO-status_off.png"},
    19,
    8,
    true,
    &titoAccepts,
    &titoChannelType,
    &titoReconnectionSteps,
};

} // namespace

XCSupportVariablesTITO::XCSupportVariablesTITO() : XCSupportVariablesRelay(kTITOSupportModel) {}

XCSupportVariablesTITO::~XCSupportVariablesTITO() = default;
