#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/text/XCStringT.h"

// Escaping and decoding of the five XML characters.
//
// Escaping replaces the double quote, ampersand, apostrophe, less-than and
// greater-than by "&quot;", "&amp;", "&apos;", "&lt;" and "&gt;"; every other
// character is copied unchanged (no numeric references are produced).
//
// Decoding replaces exactly those five entities (case-sensitive, with the
// semicolon) by their characters. An ampersand that begins none of them, a
// numeric character reference included, stays as it is, so malformed input
// never fails.
//
// The input may be the output string itself.

// Byte-wise: UTF-8 sequences pass unchanged.
void escapeXmlUtf8(XCString& out, const XCString& in);
void escapeXml(XCWString& out, const XCWString& in);
void unescapeXml(XCWString& out, const XCWString& in);
void unescapeXmlUtf8(XCString& out, const XCString& in);

// Building blocks of the XML writer and parser, on raw units.
// Appends the n bytes at p to out, escaped.
void appendEscapedXmlUtf8(std::string& out, const char* p, size_t n);
// out = the n units at p, decoded.
void unescapeXmlUnits(XCWString& out, const wchar_t* p, size_t n);
// The end of the markup of an XML text that begins at `at` (its "<"), past
// its last byte: a tag to its ">" (a ">" in a quoted value is no end), a
// comment, an instruction, a CDATA section or a declaration to its closing
// mark; npos while it is not all there.
size_t xmlMarkupEnd(std::string_view text, size_t at);
