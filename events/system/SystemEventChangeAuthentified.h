#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_AUTHENTIFIED: synchronisation: security.
class SystemEventChangeAuthentified : public SystemEvent {
public:
    SystemEventChangeAuthentified() : SystemEvent(14, L"CHANGE_AUTHENTIFIED") {}
    ~SystemEventChangeAuthentified() override = default;
};
