#pragma once

#include "events/system/SystemEvent.h"

// HTTP_SYSTEM_EVENTS_GRANTED: logger "table.xml" for the system-event table, user allowed and the
// system-variables device present.
class SystemEventHttpSystemEventsGranted : public SystemEvent {
public:
    SystemEventHttpSystemEventsGranted() : SystemEvent(4112, L"HTTP_SYSTEM_EVENTS_GRANTED") {}
    ~SystemEventHttpSystemEventsGranted() override = default;
};
