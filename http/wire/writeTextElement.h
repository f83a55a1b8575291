#pragma once

#include "foundation/text/XCStringT.h"

class XCHttpResponse;

// Writes a text element of an answer: a text that already begins with
// "<text" is inner XML and goes out unchanged; a text that begins with
// "IDS_" is a language-table id and goes out escaped in "<textId>"; any other
// text escaped in "<textStr>". withWrapper puts the whole in "<text>". The
// text is UTF-8. Returns true.
bool writeTextElement(XCHttpResponse& response, const XCString& text, bool withWrapper);
