#pragma once

#include <string>
#include <vector>

#include "events/XCEventAction.h"

// Runs a host program when the event's state changes ("shellExecute" with
// "command" and "parameter"). No shell is involved: the command and the
// parameter template are split at blanks first, each parameter word is
// then expanded with the event's text codes, and every word becomes one
// UTF-8 argument of the program, whatever characters the expansion holds.
// The program runs through the platform's argument-vector runner and is
// given a bounded time to end; one that runs longer is killed, so it cannot
// hold its group's checks.
class XCEventActionShellExecute : public XCEventAction {
public:
    // The default time a program may run.
    static constexpr int kDefaultTimeoutMs = 10000;

    explicit XCEventActionShellExecute(XCEventDriver* owner) : XCEventAction(owner) {}

    // Runs the program and waits for it within the bound; 1.
    int execute(int trigger) override;
    // Accepts a "shellExecute" with a non-empty command.
    bool loadConfig(const XmlNode* node) override;
    // "<what>LAUNCH</what><how>" command, then " " and the expanded
    // parameter when there is one, "</how>" after the id.
    bool writeXml(XCString& out) override;

    // The argument vector of a run: the command's words, then the
    // parameter's words each expanded; empty when there is no command word.
    std::vector<std::string> buildArguments();

    // The bound of every run (milliseconds); tests shorten it.
    static void setTimeoutMs(int timeoutMs);
    static int timeoutMs();

    // The words of a text between blanks (spaces and tabs).
    static std::vector<XCWString> splitWords(const XCWString& text);

private:
    XCWString m_command;
    XCWString m_parameter;
    // Whether the standard error was told that the program cannot be
    // started (told once, and once more when it starts again).
    bool m_startFailureSaid = false;
};
