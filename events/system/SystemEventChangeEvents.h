#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_EVENTS: synchronisation: events.
class SystemEventChangeEvents : public SystemEvent {
public:
    SystemEventChangeEvents() : SystemEvent(12, L"CHANGE_EVENTS") {}
    ~SystemEventChangeEvents() override = default;
};
