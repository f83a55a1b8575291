#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_DEVICES: application synchronisation from the editor: device tree.
class SystemEventChangeDevices : public SystemEvent {
public:
    SystemEventChangeDevices() : SystemEvent(4, L"CHANGE_DEVICES") {}
    ~SystemEventChangeDevices() override = default;
};
