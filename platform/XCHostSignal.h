#pragma once

#include <string>

#include <sys/types.h>

// Signals a host daemon whose process id lies in a pid file, and only that
// daemon: the pid file (a system path, put under the host root) must be a
// regular file, not a link, owned by root or by this process's user, whose
// first line is a process id and nothing else; the process must be alive
// and its command line must name the expected program (its own name, or
// the script an interpreter runs). A stale pid, a pid reused by another
// program or an unreadable file gets no signal.
class XCHostSignal {
public:
    enum Outcome {
        Signalled,
        NoPidFile,     // missing, a link, not a regular file, foreign owner or unreadable
        NotAProcessId, // the first line is no positive process id
        NotRunning,    // no live process has that id
        OtherProgram,  // the process runs another program
        SendFailed
    };

    // Reads the pid file and sends the signal when every check passes.
    static Outcome signalFromPidFile(const char* pidFileSystemPath, const std::string& programName,
                                     int signalNumber);

    // The process id on the first line of the text: digits only (spaces
    // and a carriage return around them allowed), above 0; -1 otherwise.
    static pid_t parseProcessId(const std::string& text);

    // Whether the live process's command line names the program: the last
    // path component of its first argument, or of its second when the
    // first is an interpreter (sh, bash, python...). False for a process
    // that is gone or has no command line (a zombie).
    static bool commandLineNames(pid_t pid, const std::string& programName);
};
