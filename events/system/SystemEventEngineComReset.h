#pragma once

#include "events/system/SystemEvent.h"

// ENGINE_COM_RESET: main loop after a reload on SIGUSR1; system "resetEngine.xml"; system
// "reloadCfg.xml" and "setup.json".
class SystemEventEngineComReset : public SystemEvent {
public:
    SystemEventEngineComReset() : SystemEvent(8196, L"ENGINE_COM_RESET") {}
    ~SystemEventEngineComReset() override = default;
};
