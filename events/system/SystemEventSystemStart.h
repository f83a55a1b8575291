#pragma once

#include "events/system/SystemEvent.h"

// The engine has started.
class SystemEventSystemStart : public SystemEvent {
public:
    const wchar_t* getName() const override { return L"SYSTEM_START"; }
    int getCode() const override { return 0; }
};
