#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Text descriptions: small UTF-8 XML fragments that stand for a display
// text, made of "textId" (a text id), "textStr" (literal text), "textParams"
// (a format with parameters) and the other "text..." elements. They are
// resolved into the user's language by the client or by the server.
//
// Wrapped texts are escaped for the five XML characters, so that a literal
// text can never add or change elements of the description.

// out = the parts in order, ended by a null pointer:
//   an empty part is skipped;
//   a part beginning with "<text" (ASCII case ignored) is an element
//   already and is taken unchanged;
//   a part beginning with "IDS_" (ASCII case ignored) becomes
//   <textId>part</textId>;
//   any other part becomes <textStr>part</textStr>.
// No outer "text" element is added. out gets the small growth policy when it
// has none.
void makeTextXml(XCString& out, const char* part, ...) __attribute__((sentinel));

// out = <textParams>, the format wrapped as "textId" when it begins with
// "IDS_" (ASCII case ignored) and as "textStr" otherwise,
// <paramInteger>parameter</paramInteger>, </textParams>.
void makeTextParamsXml(XCString& out, const char* format, int32_t parameter);
