#pragma once

#include <cstdint>

// The languages the system knows, by language id (the primary language
// numbers of the Windows language identifiers; only the low 10 bits of an id
// are looked at), with their two-letter codes and native names.

// The native name in UTF-8, or "??" for an id that is not listed. Id 26 is
// "Srpski" when the whole id is 31770 and "Hrvatski" otherwise.
const char* getLanguageName(int32_t languageId);

// The language id of a code such as "de", "EN" or "en-GB": its first two
// characters compared without case; "hr" and "sr" both give 26. -1 for an
// unknown code.
int32_t getLanguageIdByCode(const char* code);

// The two-letter code of the id ("hr" for 26), or "??" for an id that is not
// listed.
const char* languageCodeFromLangId(int32_t languageId);
