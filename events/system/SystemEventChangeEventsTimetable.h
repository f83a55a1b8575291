#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_EVENTS_TIMETABLE: synchronisation: event calendars.
class SystemEventChangeEventsTimetable : public SystemEvent {
public:
    SystemEventChangeEventsTimetable() : SystemEvent(10, L"CHANGE_EVENTS_TIMETABLE") {}
    ~SystemEventChangeEventsTimetable() override = default;
};
