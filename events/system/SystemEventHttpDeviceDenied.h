#pragma once

#include "events/system/SystemEvent.h"

// HTTP_DEVICE_DENIED: devices "varsViewer.xml", user refused.
class SystemEventHttpDeviceDenied : public SystemEvent {
public:
    SystemEventHttpDeviceDenied() : SystemEvent(4105, L"HTTP_DEVICE_DENIED") {}
    ~SystemEventHttpDeviceDenied() override = default;
};
