#pragma once

#include "events/system/SystemEvent.h"

// SYSTEM_STOP: engine stop, when the caller asks for the event.
class SystemEventSystemStop : public SystemEvent {
public:
    SystemEventSystemStop() : SystemEvent(1, L"SYSTEM_STOP") {}
    ~SystemEventSystemStop() override = default;
};
