#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_READ_GRANTED: devices "readSetup.xml" and "readFilter.xml", user allowed.
class SystemEventHttpDeviceReadGranted : public SystemEvent {
public:
    SystemEventHttpDeviceReadGranted() : SystemEvent(4108, L"HTTP_DEVICE_READ_GRANTED") {}
    ~SystemEventHttpDeviceReadGranted() override = default;
};
