#pragma once

#include "events/system/SystemEvent.h"

// SYSTEM_START: engine start, when the caller asks for the event.
class SystemEventSystemStart : public SystemEvent {
public:
    SystemEventSystemStart() : SystemEvent(0, L"SYSTEM_START") {}
    ~SystemEventSystemStart() override = default;
};
