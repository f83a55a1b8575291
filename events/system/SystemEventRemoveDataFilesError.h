#pragma once

#include "events/system/SystemEvent.h"

// REMOVE_DATA_FILES_ERROR: disk watch of the system-variables driver: removing old data files
// failed, right after a "LOW_FREE_DISK_SPACE".
class SystemEventRemoveDataFilesError : public SystemEvent {
public:
    SystemEventRemoveDataFilesError() : SystemEvent(42, L"REMOVE_DATA_FILES_ERROR") {}
    ~SystemEventRemoveDataFilesError() override = default;
};
