#pragma once

#include "events/system/SystemEvent.h"

// The engine has reloaded its configuration.
class SystemEventEngineComReset : public SystemEvent {
public:
    const wchar_t* getName() const override { return L"ENGINE_COM_RESET"; }
    int getCode() const override { return 8196; }
};
