#pragma once

#include "events/system/SystemEvent.h"

// ENGINE_HTTP_MODIFY: system "configureHttpServer.xml", when the HTTP server's set-up is changed.
class SystemEventEngineHttpModify : public SystemEvent {
public:
    SystemEventEngineHttpModify() : SystemEvent(8197, L"ENGINE_HTTP_MODIFY") {}
    ~SystemEventEngineHttpModify() override = default;
};
