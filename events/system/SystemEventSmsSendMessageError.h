#pragma once

#include "events/system/SystemEvent.h"

// SMS_SEND_MESSAGE_ERROR: SMS sender: a group dropped after its last retry, or the queue over its
// limit.
class SystemEventSmsSendMessageError : public SystemEvent {
public:
    SystemEventSmsSendMessageError() : SystemEvent(38, L"SMS_SEND_MESSAGE_ERROR") {}
    ~SystemEventSmsSendMessageError() override = default;
};
