#pragma once

#include "events/system/SystemEvent.h"

// HTTP_SYSTEM_DENIED: system-information answer, user refused.
class SystemEventHttpSystemDenied : public SystemEvent {
public:
    SystemEventHttpSystemDenied() : SystemEvent(4097, L"HTTP_SYSTEM_DENIED") {}
    ~SystemEventHttpSystemDenied() override = default;
};
