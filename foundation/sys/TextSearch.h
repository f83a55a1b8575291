#pragma once

#include <string>

// The number of occurrences of the pattern in the text, not overlapping,
// counted from the left; 0 when either is empty.
int countOccurrences(const std::string& text, const std::string& pattern);

// The C library's wcstok: the next token of text (null to go on from the
// saved position) between the delimiters, or null.
wchar_t* nextWideToken(wchar_t* text, const wchar_t* delimiters, wchar_t** saved);
