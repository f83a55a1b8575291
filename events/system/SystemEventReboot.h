#pragma once

#include "events/system/SystemEvent.h"

// REBOOT: PUT system service "reboot.xml", once the reboot command has been started.
class SystemEventReboot : public SystemEvent {
public:
    SystemEventReboot() : SystemEvent(29, L"REBOOT") {}
    ~SystemEventReboot() override = default;
};
