#pragma once

#include "events/system/SystemEvent.h"

// SMS_MESSAGE_ERROR: SMS action through the external send command, when the command's exit status
// is not 0.
class SystemEventSmsMessageError : public SystemEvent {
public:
    SystemEventSmsMessageError() : SystemEvent(39, L"SMS_MESSAGE_ERROR") {}
    ~SystemEventSmsMessageError() override = default;
};
