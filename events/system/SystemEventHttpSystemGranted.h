#pragma once

#include "events/system/SystemEvent.h"

// HTTP_SYSTEM_GRANTED: system-information answer, user allowed.
class SystemEventHttpSystemGranted : public SystemEvent {
public:
    SystemEventHttpSystemGranted() : SystemEvent(4096, L"HTTP_SYSTEM_GRANTED") {}
    ~SystemEventHttpSystemGranted() override = default;
};
