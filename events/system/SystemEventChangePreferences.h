#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_PREFERENCES: synchronisation: preferences.
class SystemEventChangePreferences : public SystemEvent {
public:
    SystemEventChangePreferences() : SystemEvent(13, L"CHANGE_PREFERENCES") {}
    ~SystemEventChangePreferences() override = default;
};
