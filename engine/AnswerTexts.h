#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

class XCHttpResponse;

// Writes a text element of an answer: a text that already begins with
// "<text" is inner XML and goes out unchanged; a text that begins with
// "IDS_" is a language-table id and goes out escaped in "<textId>"; any other
// text escaped in "<textStr>". withWrapper puts the whole in "<text>". The
// text is UTF-8. Returns true.
bool writeTextElement(XCHttpResponse& response, const XCString& text, bool withWrapper);

// A duration in hours, minutes and seconds: "1h 2m 5s", "1m 5s", "5s"; the
// hours only when there are any, the minutes when there are hours or
// minutes. A negative duration gives the empty text. Returns 1.
int formatDuration(int64_t seconds, XCString& out);
