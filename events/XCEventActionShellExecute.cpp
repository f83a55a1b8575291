/*
 * Starts a configured program with arguments built from the event. execute asks buildArguments for
 * the vector, runs it within the shared time limit and reports trouble; the limit is one atomic
 * value for all actions of this type. The same command and parameter also serve writeXml, which
 * describes them to clients.
 */
#include "events/XCEventActionShellExecute.h"

#include <atomic>

#include "events/XCEventDriver.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCProcess.h"

namespace {
std::atomic<int> shellActionTimeoutMs{XCEventActionShellExecute::kDefaultTimeoutMs};
}

void XCEventActionShellExecute::setTimeoutMs(int timeoutMs) {
    // Zero or a negative value restores the default, so a run always has a limit.
    shellActionTimeoutMs.store(timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs);
}

int XCEventActionShellExecute::timeoutMs() {
    return shellActionTimeoutMs.load();
}

// Runs of blanks count as one separator and give no empty words; quotes have no meaning, so "-m 'a
// b'" gives three words: -m, 'a and b'.
std::vector<XCWString> XCEventActionShellExecute::splitWords(const XCWString& text) {
    std::vector<XCWString> words;
    const wchar_t* p = text.data();
    const int length = text.length();
    int i = 0;
    while (i < length) {
        while (i < length && (p[i] == L' ' || p[i] == L'\t'))
            ++i;
        const int start = i;
        while (i < length && p[i] != L' ' && p[i] != L'\t')
            ++i;
        if (i > start) {
            XCWString word;
            word.assignChars(p + start, i - start);
            words.push_back(word);
        }
    }
    return words;
}

bool XCEventActionShellExecute::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"shellExecute"))
        return false;
    XCEventAction::loadConfig(node);
    node->getChildText(m_command, L"command", L"");
    node->getChildText(m_parameter, L"parameter", L"");
    return !m_command.isEmpty();
}

std::vector<std::string> XCEventActionShellExecute::buildArguments() {
    std::vector<std::string> argv;
    const std::vector<XCWString> command = splitWords(m_command);
    if (command.empty())
        return argv;
    XCString utf8;
    for (const XCWString& word : command) {
        wideToUtf8(utf8, word);
        argv.emplace_back(utf8.data(), static_cast<size_t>(utf8.length()));
    }
    XCEventDriver& event = eventDriver();
    // Splitting comes before expansion, so a word "%n" for an event named "Pump 1" stays one
    // argument, "Pump 1". A word that expands to nothing still gives an empty argument and keeps
    // the positions of the others. The command words are not expanded.
    for (const XCWString& word : splitWords(m_parameter)) {
        XCWString expanded;
        event.expandText(expanded, word);
        wideToUtf8(utf8, expanded);
        argv.emplace_back(utf8.data(), static_cast<size_t>(utf8.length()));
    }
    return argv;
}

int XCEventActionShellExecute::execute(int trigger) {
    const std::vector<std::string> argv = buildArguments();
    if (argv.empty())
        return 1;
    // The calling thread waits here until the program ends or the limit passes.
    const XCProcess::Result result = XCProcess::run(argv, timeoutMs());
    if (!result.started) {
        logMessage(LogErr, L"Event '%ls': command '%ls' could not be started", eventDriver().name().data(),
                   m_command.data());
        // The log gets an entry for each failed start, while the warning is given once until a
        // start succeeds again.
        if (!m_startFailureSaid) {
            m_startFailureSaid = true;
            std::string why = XCProcess::startProblem(argv[0]);
            if (why.empty())
                why = "it could not be executed";
            XCString event;
            wideToUtf8(event, eventDriver().name());
            // A null pointer must not reach the %s conversion, hence the empty text.
            warn(
                "Event '%s': its program '%s' cannot be started (%s); the action does nothing until it can\n",
                event.data() != nullptr ? event.data() : "", argv[0].c_str(), why.c_str());
        }
        return 1;
    }
    if (m_startFailureSaid) {
        m_startFailureSaid = false;
        XCString event;
        wideToUtf8(event, eventDriver().name());
        warn("Event '%s': its program '%s' is started again\n", event.data() != nullptr ? event.data() : "",
             argv[0].c_str());
    }
    if (result.timedOut) {
        logMessage(LogErr, L"Event '%ls': command '%ls' did not end within %d ms and was stopped",
                   eventDriver().name().data(), m_command.data(), timeoutMs());
    }
    return 1;
}

bool XCEventActionShellExecute::writeXml(XCString& out) {
    out = "";
    XCEventAction::writeXml(out);
    out += "<what>LAUNCH</what><how>";
    appendUtf8(out, m_command);
    if (!m_parameter.isEmpty()) {
        XCWString expanded;
        // Here the parameter is expanded as one text, since it is shown and not split into
        // arguments.
        eventDriver().expandText(expanded, m_parameter);
        out += " ";
        appendUtf8(out, expanded);
    }
    out += "</how>";
    return true;
}
