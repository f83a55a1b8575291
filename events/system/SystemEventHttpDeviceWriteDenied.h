#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_WRITE_DENIED: devices "writeSetup.xml", user refused.
class SystemEventHttpDeviceWriteDenied : public SystemEvent {
public:
    SystemEventHttpDeviceWriteDenied() : SystemEvent(4111, L"HTTP_DEVICE_WRITE_DENIED") {}
    ~SystemEventHttpDeviceWriteDenied() override = default;
};
