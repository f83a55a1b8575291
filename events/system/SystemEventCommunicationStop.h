#pragma once

#include "events/system/SystemEvent.h"

// COMMUNICATION_STOP: XCCommSystem::stop, after every line and virtual driver has stopped.
class SystemEventCommunicationStop : public SystemEvent {
public:
    SystemEventCommunicationStop() : SystemEvent(15, L"COMMUNICATION_STOP") {}
    ~SystemEventCommunicationStop() override = default;
};
