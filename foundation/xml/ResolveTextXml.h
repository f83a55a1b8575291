#pragma once

#include "foundation/text/XCStringT.h"

class XmlNode;

// The display text of a text description (see TextXml.h) in the user's
// language, for the places where the server itself needs the final text:
// text ids through the language table, numbers and dates through the
// regional formatting, formats with parameters through XCSafeFormat. The
// result is plain text; escaping it for HTML, XML or JSON is the caller's
// business.

// A null pointer gives the empty text; otherwise as resolveTextXmlString of
// the text.
void resolveTextXml(const char* in, XCWString& out);

// in is the UTF-8 description. A text beginning with exactly "<text>" is
// parsed as it stands, any other is first wrapped as "<text>" + in +
// "</text>". When it parses as XML, out is composeTextXml of the root;
// otherwise out is the decoded text of in itself.
void resolveTextXmlString(const XCString& in, XCWString& out);

// out = the text of a parsed description whose root is "text" (any other
// root gives the empty text). Only the root's child elements contribute, in
// document order; text directly inside the root is not part of the result:
//   textId      the language text of its "IDS_" id; any other content
//               gives nothing;
//   textStr     its text;
//   textValue   formatValueText of its children value, integers, decimals,
//               thousandSeparator ("T"), leftPadding and rightPadding (above
//               0);
//   textDate    its child date (a compact date text) written by its child
//               pattern; a date that does not read is copied unchanged;
//   textParams  a format (from its child textId, or textStr when textId is
//               empty) filled with its children whose names begin with
//               "param": paramId (the language text of an "IDS_" id, an
//               empty text for any other content), paramStr (text),
//               paramDouble and paramInteger (numbers). Each "%" starts a
//               segment that runs to the next "%" and takes the next
//               parameter; a parameter of any other name fills nothing, and
//               a conversion left without parameter stays as it stands.
// Other children are ignored. out gets the small growth policy when it has
// none.
void composeTextXml(const XmlNode& root, XCWString& out);
