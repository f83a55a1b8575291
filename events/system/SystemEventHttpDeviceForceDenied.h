#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_FORCE_DENIED: the services of HTTP_DEVICE_FORCE_GRANTED, user refused.
class SystemEventHttpDeviceForceDenied : public SystemEvent {
public:
    SystemEventHttpDeviceForceDenied() : SystemEvent(4107, L"HTTP_DEVICE_FORCE_DENIED") {}
    ~SystemEventHttpDeviceForceDenied() override = default;
};
