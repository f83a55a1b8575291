#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_MANAGER_IMAGES: synchronisation: images.
class SystemEventChangeManagerImages : public SystemEvent {
public:
    SystemEventChangeManagerImages() : SystemEvent(9, L"CHANGE_MANAGER_IMAGES") {}
    ~SystemEventChangeManagerImages() override = default;
};
