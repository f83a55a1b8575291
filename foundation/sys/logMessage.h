#pragma once

#include <cstdarg>
#include <cstdint>

template <typename T> class XCStringT;

// The log call of the whole system, with the levels it takes.
//
// A handler writes a message whose level number is greater than or equal to
// its own level number (so a handler at LogEmerg writes everything, one at
// LogDebug only debug messages); LogNone means off.
enum XCLogLevel : int32_t {
    LogEmerg = 0,
    LogAlert = 1,
    LogCrit = 2,
    LogErr = 3,
    LogWarning = 4,
    LogNotice = 5,
    LogInfo = 6,
    LogDebug = 7,
    LogNone = 8
};

// Longest message text in wide characters; a longer text is cut to this.
constexpr int32_t kLogMessageMaxChars = 1095;

// Formats the format with its arguments once (wide printf rules) and hands
// the resulting text, unchanged, to the handlers of the process-wide log
// system; the first call creates the default system ("ALERT" to the
// console). The format must be a literal of the code: texts from language
// tables, configuration or requests go in as "%ls" arguments, never as the
// format. Level LogNone returns at once without creating the log system;
// level 9 or more throws Domain::CoreExceptionNS::CoreException with code 0.
void logMessage(int32_t level, const wchar_t* format, ...);

// The text logMessage makes of a format and its arguments: at most
// kLogMessageMaxChars characters, cut there when longer. A null format gives
// an empty text.
void formatLogText(XCStringT<wchar_t>& out, const wchar_t* format, va_list args);
