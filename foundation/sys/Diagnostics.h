#pragma once

#include <cstdint>

// Small diagnostics: the writers to standard error, the debug log file and
// unique time stamps.

// Formats (at most 4095 wide characters; longer text is cut) and writes the
// text to standard error as UTF-8, then flushes standard output.
void warnW(const wchar_t* format, ...);
// Formats (at most 4095 bytes; longer text is cut) and writes the text to
// standard error, then flushes it.
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the formatted text (at most 4095 wide characters, as UTF-8) to the
// debug log "/var/log/debug.txt" under the host root. The file is opened for
// each call without following a symbolic link and created with the
// permissions 0600; when it cannot be opened, or is no regular file of the
// daemon's own user, nothing happens.
void debugLogW(const wchar_t* format, ...);
// The same for a narrow format; the text is not cut.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether the daemon runs verbose (its -v option in the foreground). Traces
// that a running system writes over and over (a remote engine's download
// check at every step) go to standard error only then, so that the lines
// that name what stops data stay readable there. Off by default.
void setVerboseDiagnostics(bool on);
bool verboseDiagnostics();

// The system path of the debug log.
extern const char* const kDebugLogPath;

// The local time of the wall clock packed as (year - 1999) & 15 in bits
// 28-31, month 0-11 in bits 24-27, day in 19-23, hour in 14-18, minute in
// 8-13, second in 2-7; when that is not greater than the last stamp given
// (compared unsigned), the last stamp + 1. Unique within the process, also
// across threads.
uint32_t makeUniqueTimeStamp();
