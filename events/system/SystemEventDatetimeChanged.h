#pragma once

#include "events/system/SystemEvent.h"

// DATETIME_CHANGED: PUT system service "setDateTime.xml", once the clock has been set.
class SystemEventDatetimeChanged : public SystemEvent {
public:
    SystemEventDatetimeChanged() : SystemEvent(25, L"DATETIME_CHANGED") {}
    ~SystemEventDatetimeChanged() override = default;
};
