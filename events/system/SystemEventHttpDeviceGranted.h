#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_GRANTED: devices "varsViewer.xml", user allowed.
class SystemEventHttpDeviceGranted : public SystemEvent {
public:
    SystemEventHttpDeviceGranted() : SystemEvent(4104, L"HTTP_DEVICE_GRANTED") {}
    ~SystemEventHttpDeviceGranted() override = default;
};
