#pragma once

#include <string>

// Starts a program that restarts the host. Without a host root the
// program (a system path, run without arguments) is started in a child
// process that waits delayMs before it executes it; the caller does not
// wait for it. Under a host root (TELVARO_ROOT) nothing is started: the
// request is recorded as one line, the program's system path, a blank and
// the delay in milliseconds ("/sbin/reboot 5000\n"), appended to
// "$TELVARO_ROOT/var/lib/telvaro/reboot-requests", beside the clock
// requests.
class XCHostReboot {
public:
    static const char* const REBOOT_REQUEST_FILE;

    // True when the program was started or the request recorded.
    static bool start(const std::string& program, unsigned delayMs);

    // True when the system path exists on the host (under the root when one
    // is in force); execute permission is not looked at.
    static bool exists(const std::string& program);
};
