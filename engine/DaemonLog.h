#pragma once

#include <memory>
#include <mutex>

#include <unistd.h>

#include "foundation/sys/XCAtomicFile.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"

// Where the daemon's lines of what a load cannot use go. The start's load
// writes them through the log, whose console is the daemon's standard
// error; once the start is done the log is quiet and the daemon writes its
// own lines there itself. A reload (by the signal or a request) is a load
// as well: while it runs the log writes on the console again as at the
// start, so that every line a start prints of what it cannot load (a model
// or line model no driver has, a calendar, a port, a file) is printed at
// the reload too, once, and on the same error output.

// The start is done: the log is quiet from here on, but while a
// LoadLogScope lives.
void quietDaemonLog();

// While one lives (in any thread), the log writes as at the start. Nothing
// changes before quietDaemonLog, nor in a program that never calls it.
class LoadLogScope {
public:
    LoadLogScope();
    ~LoadLogScope();
    LoadLogScope(const LoadLogScope&) = delete;
    LoadLogScope& operator=(const LoadLogScope&) = delete;
};

// One line of the daemon (UTF-8, without its line feed) to its error
// output, through the log when the log in force writes it there (at the
// start, during a load), else straight: once either way.
void writeDaemonLine(int level, const XCString& line);

// ---- implementation (one state for the process: inline, with its static)

namespace daemonlog {

// The log a start runs with: the first message makes it (the console, at
// this level), and every load puts it back.
inline constexpr wchar_t kLoadLogLevel[] = L"ALERT";
inline constexpr wchar_t kLoadLogOutput[] = L"CONSOLE";

struct LoadLogState {
    std::mutex mutex;
    bool quiet = false;
    int loads = 0;
};

inline LoadLogState& state() {
    static LoadLogState* s = new LoadLogState;
    return *s;
}

inline void quietLog() {
    initLogSystem(L"NONE", L"", L"/var/log/");
}

} // namespace daemonlog

inline void quietDaemonLog() {
    daemonlog::LoadLogState& s = daemonlog::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.quiet = true;
    if (s.loads == 0)
        daemonlog::quietLog();
}

inline LoadLogScope::LoadLogScope() {
    daemonlog::LoadLogState& s = daemonlog::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.loads++ == 0 && s.quiet)
        initLogSystem(daemonlog::kLoadLogLevel, daemonlog::kLoadLogOutput, nullptr);
}

inline LoadLogScope::~LoadLogScope() {
    daemonlog::LoadLogState& s = daemonlog::state();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (--s.loads == 0 && s.quiet)
        daemonlog::quietLog();
}

inline void writeDaemonLine(int level, const XCString& line) {
    // The system in force is asked once: a load that begins or ends
    // meanwhile neither doubles the line nor loses it.
    const std::shared_ptr<XCLogSystem> log = getLogSystem();
    if (log->takes(level)) {
        XCWString wide;
        utf8ToWide(wide, line);
        log->dispatch(wide, level);
        return;
    }
    const XCString text = line + "\n";
    XCAtomicFile::writeFully(STDERR_FILENO, text.data(), static_cast<size_t>(text.length()));
}
