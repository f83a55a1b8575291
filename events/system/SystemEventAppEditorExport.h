#pragma once

#include "events/system/SystemEvent.h"

// APP_EDITOR_EXPORT: lockedEngine "synchronize.xml": the editor writes the application.
class SystemEventAppEditorExport : public SystemEvent {
public:
    SystemEventAppEditorExport() : SystemEvent(8194, L"APP_EDITOR_EXPORT") {}
    ~SystemEventAppEditorExport() override = default;
};
