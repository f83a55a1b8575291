#pragma once

#include "events/system/SystemEvent.h"

// MODULES_UPDATE: PUT system service "modules.upgrade", after launching the module update.
class SystemEventModulesUpdate : public SystemEvent {
public:
    SystemEventModulesUpdate() : SystemEvent(28, L"MODULES_UPDATE") {}
    ~SystemEventModulesUpdate() override = default;
};
