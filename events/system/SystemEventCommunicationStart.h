#pragma once

#include "events/system/SystemEvent.h"

// The communication system is starting its drivers.
class SystemEventCommunicationStart : public SystemEvent {
public:
    const wchar_t* getName() const override { return L"COMMUNICATION_START"; }
    int getCode() const override { return 16; }
};
