#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_READ_DENIED: the services of HTTP_DEVICE_READ_GRANTED, user refused.
class SystemEventHttpDeviceReadDenied : public SystemEvent {
public:
    SystemEventHttpDeviceReadDenied() : SystemEvent(4109, L"HTTP_DEVICE_READ_DENIED") {}
    ~SystemEventHttpDeviceReadDenied() override = default;
};
