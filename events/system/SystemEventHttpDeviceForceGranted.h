#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_FORCE_GRANTED: devices and user "forceVariables.xml", html5Api "forceVariables.json",
// user allowed to force.
class SystemEventHttpDeviceForceGranted : public SystemEvent {
public:
    SystemEventHttpDeviceForceGranted() : SystemEvent(4106, L"HTTP_DEVICE_FORCE_GRANTED") {}
    ~SystemEventHttpDeviceForceGranted() override = default;
};
