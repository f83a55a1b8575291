#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/text/XCStringT.h"

// UTF-8 conversion between the wide string (32-bit units) and the narrow
// string (UTF-8 bytes for files, sockets and C library calls).
//
// Code points above 0xFFFF are decoded into UTF-16 surrogate pairs, and a
// surrogate pair in wide text is encoded as the one code point it stands
// for. Ill-formed input never fails: the offending units or bytes are
// dropped. Each conversion empties its output first and gives it the small
// growth policy when it has none.

// out = the UTF-8 form of in. A high surrogate not followed by a low one and
// a low surrogate that ends no pair are dropped. A unit above 0x10FFFF keeps
// only its bits 0 to 21 in a four-byte form.
void wideToUtf8(XCString& out, const XCWString& in);

// The offset of the first byte where the bytes stop being well-formed
// UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short); -1 when all of them are.
long firstInvalidUtf8(const char* bytes, size_t length);

// out = the decoded text of in, which ends at its first zero byte.
void utf8ToWide(XCWString& out, const XCString& in);

// The same for exactly count bytes from p; a zero byte among them becomes a
// zero unit. Nothing beyond the count is read.
void utf8ToWideN(XCWString& out, const char* p, int32_t count);

// Bytes of a UTF-8 text that comes in pieces.
struct Utf8Piece {
    const char* bytes;
    size_t length;
};
// out = the decoded text of the pieces in their order, as utf8ToWideN
// decodes them joined (a sequence may be cut between two pieces). Unlike the
// conversions above it keeps out's growth policy: a string without one gets
// one buffer of exactly the text's length, allocated once (the text of a
// document's element).
void utf8PiecesToWide(XCWString& out, const Utf8Piece* pieces, size_t count);
