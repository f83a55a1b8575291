#pragma once

#include "events/system/SystemEvent.h"

// HTTP_SYSTEM_EVENTS_DENIED: the request of HTTP_SYSTEM_EVENTS_GRANTED, when that one is not posted.
class SystemEventHttpSystemEventsDenied : public SystemEvent {
public:
    SystemEventHttpSystemEventsDenied() : SystemEvent(4113, L"HTTP_SYSTEM_EVENTS_DENIED") {}
    ~SystemEventHttpSystemEventsDenied() override = default;
};
