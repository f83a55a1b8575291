#pragma once

#include "events/system/SystemEvent.h"

// The communication system has stopped its drivers.
class SystemEventCommunicationStop : public SystemEvent {
public:
    const wchar_t* getName() const override { return L"COMMUNICATION_STOP"; }
    int getCode() const override { return 15; }
};
