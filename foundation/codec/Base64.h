#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Base64 with the standard alphabet "A-Z a-z 0-9 + /", "=" padding and no
// line breaks. The encoder is reached through XCStringT::assignBase64.

// Length of the base64 text of count bytes (0 for a count of 0 or less).
int32_t base64EncodedLength(int32_t count);

// Writes the base64 text of count bytes to out, which holds at least
// base64EncodedLength(count) characters; no terminator is written.
void base64Encode(const void* bytes, int32_t count, char* out);

// floor(3n / 4), n being the length of the text without its trailing "="
// characters. length -1 takes the whole zero-terminated text.
int32_t base64DecodedLength(const wchar_t* text, int32_t length = -1);
int32_t base64DecodedLength(const char* text, int32_t length = -1);
int32_t base64DecodedLength(const XCWString& text);
int32_t base64DecodedLength(const XCString& text);

// Decodes text up to its first "=" or its end into out, which holds at
// least base64DecodedLength(text) bytes. A last group of 2 or 3 characters
// gives 1 or 2 bytes, a last single character none; no terminator is
// written. A character outside the alphabet gives false, and the bytes
// decoded before it stay in out.
bool base64DecodeWide(void* out, const wchar_t* text);
bool base64DecodeUnbounded(void* out, const char* text);

// Decodes text up to its first "=" or its end into a buffer of size bytes
// and ends it with a zero byte. Every group of characters writes three
// bytes, a short last group too (its missing bits are zero). When no more
// than three bytes of the buffer remain before a group, a zero byte is
// written there and the result is false. A character outside the alphabet
// gives false without a terminator; a size below 1 gives false and writes
// nothing.
bool base64Decode(void* out, const char* text, int32_t size);
