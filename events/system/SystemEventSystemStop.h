#pragma once

#include "events/system/SystemEvent.h"

// The engine has stopped.
class SystemEventSystemStop : public SystemEvent {
public:
    const wchar_t* getName() const override { return L"SYSTEM_STOP"; }
    int getCode() const override { return 1; }
};
