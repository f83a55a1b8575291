#pragma once

#include "events/system/SystemEvent.h"

// EMAIL_SEND_MESSAGE_ERROR: mail sender: a group dropped after its last retry, or the queue over
// its limit.
class SystemEventEMailSendMessageError : public SystemEvent {
public:
    SystemEventEMailSendMessageError() : SystemEvent(47, L"EMAIL_SEND_MESSAGE_ERROR") {}
    ~SystemEventEMailSendMessageError() override = default;
};
