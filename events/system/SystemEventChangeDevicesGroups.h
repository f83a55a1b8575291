#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_DEVICES_GROUPS: synchronisation: device groups.
class SystemEventChangeDevicesGroups : public SystemEvent {
public:
    SystemEventChangeDevicesGroups() : SystemEvent(5, L"CHANGE_DEVICES_GROUPS") {}
    ~SystemEventChangeDevicesGroups() override = default;
};
