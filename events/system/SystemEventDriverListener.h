#pragma once

#include "events/system/SystemEvent.h"

// DRIVER_LISTENER: a remote engine device, when its listener registration on the remote server
// turns accepted or refused.
class SystemEventDriverListener : public SystemEvent {
public:
    SystemEventDriverListener() : SystemEvent(31, L"DRIVER_LISTENER") {}
    ~SystemEventDriverListener() override = default;
};
