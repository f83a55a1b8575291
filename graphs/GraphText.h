#pragma once

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCHttpResponse;

// The number forms of the graph documents.
// "%f" of the number.
void writeGraphDouble(XCHttpResponse& out, double value);
// "%d" of the integer.
void writeGraphInt(XCHttpResponse& out, int value);
// The compact date: day, month, year, hour, minute, second, then the
// milliseconds and the microseconds when not zero; nothing for an invalid
// date.
void writeGraphDate(XCHttpResponse& out, const XCDateTime& date);
// A wide text as escaped UTF-8.
void writeGraphEscaped(XCHttpResponse& out, const XCWString& text);
