#pragma once

#include "events/system/SystemEvent.h"

// HTTP_SCADA_GRANTED: html5Api "scada.json", user allowed.
class SystemEventHttpScadaGranted : public SystemEvent {
public:
    SystemEventHttpScadaGranted() : SystemEvent(4098, L"HTTP_SCADA_GRANTED") {}
    ~SystemEventHttpScadaGranted() override = default;
};
