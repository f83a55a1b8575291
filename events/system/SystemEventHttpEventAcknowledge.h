#pragma once

#include "events/system/SystemEvent.h"

// HTTP_EVENT_ACKNOWLEDGE: acknowledgement of a local event through an "eventsAck" document, only
// while security is enabled and the recorder is saving.
class SystemEventHttpEventAcknowledge : public SystemEvent {
public:
    SystemEventHttpEventAcknowledge() : SystemEvent(4114, L"HTTP_EVENT_ACKNOWLEDGE") {}
    ~SystemEventHttpEventAcknowledge() override = default;
};
