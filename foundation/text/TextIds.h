#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/text/XCStringT.h"

// Text ids: a translated text is named by a number whose text form is
// "IDS_" and the number zero-padded to five digits ("IDS_00436"); a negative
// number keeps its minus sign inside the five places ("IDS_-0012").

void makeStringIdW(int32_t id, XCWString& out);
void makeStringId(int32_t id, XCString& out);

// Writes the text form into buffer, which holds at least 16 bytes, and
// returns buffer.
char* formatStringIdA(int32_t id, char* buffer);

// Writes the text form into buffer, at most capacity wide characters
// counting the terminator (a longer text is cut), and returns buffer.
wchar_t* formatStringIdW(int32_t id, wchar_t* buffer, size_t capacity);

// out = in without its first four units when in is longer than four units,
// else the empty text. in and out may be the same string.
void stripIdsPrefix(const XCWString& in, XCWString& out);

// Whether text is a text id ("IDS_64758", blanks around it allowed): true
// with its number in id. "IDS_" and one to five digits, nothing else, as the
// language tables number their texts from 0 to 65535.
bool readStringId(const XCWString& text, int32_t& id);

// The text id of a count of whole minutes: "%d minute" for one, "%d minutes"
// for any other count.
int32_t minutesTextId(int minutes);
