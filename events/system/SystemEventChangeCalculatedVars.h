#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_CALCULATED_VARS: synchronisation: calculated variables.
class SystemEventChangeCalculatedVars : public SystemEvent {
public:
    SystemEventChangeCalculatedVars() : SystemEvent(7, L"CHANGE_CALCULATED_VARS") {}
    ~SystemEventChangeCalculatedVars() override = default;
};
