#pragma once

#include <string>

#include "events/EventActionSmsSend.h"

// Sends an SMS through the host's "sms" program, run with an argument
// vector (the modem device, the number, the text), never through a shell.
// The program's exit status 0 means sent; any other end (a status, a
// signal, a run longer than the bound, a program that cannot be run) posts
// SMS_MESSAGE_ERROR with the status.
class EventActionSmsSendForOldLinux : public EventActionSmsSend {
public:
    EventActionSmsSendForOldLinux();
    ~EventActionSmsSendForOldLinux() override;

    bool send(const char* number, const char* text) override;

    // The program and the modem device (system paths), and the bound of
    // one run; tests change them.
    static void setProgram(const std::string& systemPath);
    static std::string program();
    static void setDevice(const std::string& systemPath);
    static std::string device();
    static void setTimeoutMs(int timeoutMs);
    static int timeoutMs();
};
