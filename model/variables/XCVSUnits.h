#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Unit codes of published variables: 1 "#V" volt to 22 "#AH" ampere-hour,
// and user-defined units from 500 up. The units factor is a power-of-ten
// exponent shown as a prefix (3 "k", 6 "M", -3 "m", -6 "u").
//
// User units live in one process-wide table that is only ever appended to:
// entry i has the code 500 + i. Drivers register units from their polling
// threads while other threads format them, so every access to the table is
// serialised.

enum : int32_t { kFirstUserUnitCode = 500 };

// The code of a token ("#V", "#W", ... exactly, case included); any other
// text is a user unit (getUserUnitCode).
int32_t unitCodeFromToken(const XCWString& token);

// The code of a user unit text: 500 plus its index in the user unit table;
// a text not yet there is appended first.
int32_t getUserUnitCode(const XCWString& text);

// The token of codes 1 to 22; for any other code the text of a user unit,
// or empty.
void unitTokenFromCode(XCWString& out, int32_t code);

// The display text of a unit with the prefix of its units factor. A user
// unit code gives its text without prefix (empty when the table has no such
// entry); codes without a text (7, 13) and unknown codes give only the
// prefix. Code 14 shows the configured currency's symbol, or the C library
// locale's when no currency is set.
void formatUnitText(XCWString& out, int32_t code, int32_t unitsFactor);

// The magnitude group of a unit ("V", "A", "AP-VA", "CP-IP", "HZ", "AE",
// "CE-IE", "VAE"); empty for other codes.
void magnitudeGroupName(XCWString& out, int32_t code);
