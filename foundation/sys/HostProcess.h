#pragma once

#include <string>
#include <vector>

class XCDateTime;

// Starting host programs and setting the system clock, both through the
// platform layer: a program runs by fork and execve with its argument
// vector (never a shell), with standard input, output and error on
// /dev/null; under a host root only a program present under the root runs,
// and the clock is not changed but the request is recorded.

// Starts argv[0] with the argument vector; the child sleeps delayMs
// milliseconds first. Without wait: the child's process id. With wait: the
// child's exit status (0 to 255) when it exited normally, otherwise the raw
// wait status. A program that cannot be started gives 1.
int spawnProcess(const std::vector<std::string>& argv, bool wait, int delayMs);

// Sets the system clock to the value's Unix seconds with zero microseconds.
// 0 on success, -1 on failure or for the invalid value.
int setSystemTime(const XCDateTime& time);
