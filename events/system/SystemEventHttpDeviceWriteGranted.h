#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_WRITE_GRANTED: devices "writeSetup.xml", user allowed.
class SystemEventHttpDeviceWriteGranted : public SystemEvent {
public:
    SystemEventHttpDeviceWriteGranted() : SystemEvent(4110, L"HTTP_DEVICE_WRITE_GRANTED") {}
    ~SystemEventHttpDeviceWriteGranted() override = default;
};
