#pragma once

#include "events/system/SystemEvent.h"

// APP_EDITOR_IMPORT: engine "getCommSystem.xml": the editor reads the application.
class SystemEventAppEditorImport : public SystemEvent {
public:
    SystemEventAppEditorImport() : SystemEvent(8193, L"APP_EDITOR_IMPORT") {}
    ~SystemEventAppEditorImport() override = default;
};
