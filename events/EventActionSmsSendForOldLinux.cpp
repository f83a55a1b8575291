/*
 * Runs the SMS program once per message and turns the way it ended into sent or not sent. The
 * program, the device and the time limit are read on each send, so a changed setting applies from
 * the next message. The two paths are shared by all instances under one mutex and read as copies;
 * the limit is an atomic.
 */
#include "events/EventActionSmsSendForOldLinux.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "events/system/SystemEventSmsMessageError.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "platform/XCHostPath.h"
#include "platform/XCProcess.h"

namespace {
std::mutex smsSenderSettingsMutex;
std::string smsSenderProgram = "/usr/bin/sms";
std::string smsSenderDevice = "/dev/modem-aux";
std::atomic<int> smsSenderTimeoutMs{60000};
} // namespace

EventActionSmsSendForOldLinux::EventActionSmsSendForOldLinux() {
    logMessage(LogEmerg, L"EventActionSmsSendForOldLinux created.");
}

EventActionSmsSendForOldLinux::~EventActionSmsSendForOldLinux() {
    logMessage(LogEmerg, L"EventActionSmsSendForOldLinux destroyed.");
}

void EventActionSmsSendForOldLinux::setProgram(const std::string& systemPath) {
    std::lock_guard<std::mutex> lock(smsSenderSettingsMutex);
    smsSenderProgram = systemPath;
}

std::string EventActionSmsSendForOldLinux::program() {
    std::lock_guard<std::mutex> lock(smsSenderSettingsMutex);
    return smsSenderProgram;
}

void EventActionSmsSendForOldLinux::setDevice(const std::string& systemPath) {
    std::lock_guard<std::mutex> lock(smsSenderSettingsMutex);
    smsSenderDevice = systemPath;
}

std::string EventActionSmsSendForOldLinux::device() {
    std::lock_guard<std::mutex> lock(smsSenderSettingsMutex);
    return smsSenderDevice;
}

void EventActionSmsSendForOldLinux::setTimeoutMs(int timeoutMs) {
    // Zero or a negative value restores the default of 60 seconds.
    smsSenderTimeoutMs.store(timeoutMs > 0 ? timeoutMs : 60000);
}

int EventActionSmsSendForOldLinux::timeoutMs() {
    return smsSenderTimeoutMs.load();
}

bool EventActionSmsSendForOldLinux::send(const char* number, const char* text) {
    // A std::string must not be built from null, so null counts as empty text.
    const std::string numberText = number != nullptr ? number : "";
    const std::string body = text != nullptr ? text : "";
    logMessage(LogEmerg, L"Sending SMS to phone number %s, with text: '%s' from OldLinux implementation...",
               numberText.c_str(), body.c_str());
    // The program opens the device, so it gets the device's host path.
    const std::vector<std::string> argv = {program(), XCHostPath::map(device()), numberText, body};
    const XCProcess::Result result = XCProcess::run(argv, timeoutMs());
    // status has the layout of a wait status, the exit code shifted left by 8 bits: exit code 2
    // gives 512, and a program that did not start gives 127 * 256 = 32512, after the shell's code
    // for a command not found.
    int status = 0;
    // An abnormal end with a raw status of 0 also becomes 32512, since 0 would count as sent.
    if (!result.started)
        status = 127 << 8;
    else if (result.exited)
        status = result.exitCode << 8;
    else
        status = result.rawStatus != 0 ? result.rawStatus : 127 << 8;
    if (result.timedOut)
        logMessage(LogErr, L"The SMS program did not end within %d ms and was stopped", timeoutMs());
    if (status == 0)
        return true;

    XCSafeFormat::Params params;
    params.push_back(XCSafeFormat::Param::ofText(XCSafeFormat::format(
        XCWString(L"%d"), XCSafeFormat::Params{XCSafeFormat::Param::ofInteger(status)})));
    const XCWString message = XCSafeFormat::format(getLanguageString(38602), params);
    // Failing to record the event must not change the result: the caller still gets false.
    try {
        XCSystemEventsServer& server = XCSystemEventsServer::instance();
        server.post(new SystemEventSmsMessageError(), message);
    } catch (...) {
        logMessage(LogErr, L"SMS_MESSAGE_ERROR could not be recorded");
    }
    return false;
}
