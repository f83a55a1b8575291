#pragma once

#include <cstddef>
#include <string>

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCProcessHttpRequest;

// Small text helpers shared by the answer formatters.

// DDMMYYYYhhmmss, with the milliseconds ("%03d") when withMilliseconds;
// empty for an invalid date-time.
XCString answerDate(const XCDateTime& t, bool withMilliseconds);
// DDMMYYYYhhmmss followed by the milliseconds and the microseconds below
// them when those are not 0, else by the milliseconds when they are not 0;
// empty for an invalid date-time.
XCString answerDateShortest(const XCDateTime& t);
// "%f" and "%d".
XCString answerDouble(double value);
XCString answerInt(int value);
// The text escaped for XML, without the control characters XML cannot
// hold (also used for free text in JSON answers).
XCString answerEscaped(const XCString& text);
XCString answerEscaped(const XCWString& text);
// The same texts appended to out: a formatter that writes many fields keeps
// one buffer for them all and allocates nothing a field.
void appendAnswerDouble(std::string& out, double value);
void appendAnswerEscaped(std::string& out, const char* text, size_t length);
// The answer head of the formatters: status 200, deflated when the client
// accepts it, else chunked; no-cache when asked.
void answerBeginHeader(XCProcessHttpRequest* request, bool noCache);
