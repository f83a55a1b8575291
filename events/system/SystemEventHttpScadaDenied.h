#pragma once

#include "events/system/SystemEvent.h"

// HTTP_SCADA_DENIED: html5Api "scada.json", user refused.
class SystemEventHttpScadaDenied : public SystemEvent {
public:
    SystemEventHttpScadaDenied() : SystemEvent(4099, L"HTTP_SCADA_DENIED") {}
    ~SystemEventHttpScadaDenied() override = default;
};
