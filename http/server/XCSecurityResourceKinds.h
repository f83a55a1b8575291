#pragma once

#include <cstdint>

// The kinds of resources an access check names. The HTTP services pass them
// to the checks; the engine's security resource carries them with an id.
struct XCSecurityResourceKinds {
    enum Kind : int32_t {
        KindSystem = 1,
        KindDevice = 2,
        KindScreen = 3,
        KindForce = 4,
        KindEvent = 5,
        KindEventAcknowledge = 6,
        KindEventActived = 7,
        KindEventNotified = 8,
        KindEventLogger = 9,
        KindEventVariables = 10,
        KindEventActions = 11,
        KindReport = 12,
        KindDeviceForce = 13,
        KindDeviceConfig = 14,
        KindParkingCounter = 15,
        KindRemoteEventAcknowledge = 16,
        KindRemoteEventActived = 17,
        KindRemoteEventNotified = 18,
        KindRemoteEventLogger = 19,
        KindDiscriminator = 20,
        KindEdition = 21
    };
};
