#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_STYLES: synchronisation: styles.
class SystemEventChangeStyles : public SystemEvent {
public:
    SystemEventChangeStyles() : SystemEvent(8, L"CHANGE_STYLES") {}
    ~SystemEventChangeStyles() override = default;
};
