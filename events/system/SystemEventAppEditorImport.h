#pragma once

#include "events/system/SystemEvent.h"

// The editor has read the application from the server to open it.
class SystemEventAppEditorImport : public SystemEvent {
public:
    const wchar_t* getName() const override { return L"APP_EDITOR_IMPORT"; }
    int getCode() const override { return 8193; }
};
