#pragma once

#include "events/system/SystemEvent.h"

// DRIVER_MESSAGE: no component posts it.
class SystemEventDriverMessage : public SystemEvent {
public:
    SystemEventDriverMessage() : SystemEvent(30, L"DRIVER_MESSAGE") {}
    ~SystemEventDriverMessage() override = default;
};
