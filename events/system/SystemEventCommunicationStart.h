#pragma once

#include "events/system/SystemEvent.h"

// COMMUNICATION_START: XCCommSystem::start, before any driver is started.
class SystemEventCommunicationStart : public SystemEvent {
public:
    SystemEventCommunicationStart() : SystemEvent(16, L"COMMUNICATION_START") {}
    ~SystemEventCommunicationStart() override = default;
};
