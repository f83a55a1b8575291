#pragma once

#include "events/system/SystemEvent.h"

// LOW_FREE_DISK_SPACE: disk watch of the system-variables driver (every 5 minutes): free space
// below the configured minimum.
class SystemEventHardDiskLowFreeSpace : public SystemEvent {
public:
    SystemEventHardDiskLowFreeSpace() : SystemEvent(43, L"LOW_FREE_DISK_SPACE") {}
    ~SystemEventHardDiskLowFreeSpace() override = default;
};
