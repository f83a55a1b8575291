#pragma once

#include "events/system/SystemEvent.h"

// CHANGE_DISCRIMINATOR: synchronisation: discriminators.
class SystemEventChangeDiscriminator : public SystemEvent {
public:
    SystemEventChangeDiscriminator() : SystemEvent(6, L"CHANGE_DISCRIMINATOR") {}
    ~SystemEventChangeDiscriminator() override = default;
};
