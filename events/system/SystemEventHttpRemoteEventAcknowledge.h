#pragma once

#include "events/system/SystemEvent.h"

// HTTP_REMOTE_EVENT_ACKNOWLEDGE: the same for an event of a remote engine device (an id of the form
// device "." event), under the same conditions.
class SystemEventHttpRemoteEventAcknowledge : public SystemEvent {
public:
    SystemEventHttpRemoteEventAcknowledge() : SystemEvent(4115, L"HTTP_REMOTE_EVENT_ACKNOWLEDGE") {}
    ~SystemEventHttpRemoteEventAcknowledge() override = default;
};
