#pragma once

#include <set>

#include "foundation/text/XCStringT.h"

class XCProcessHttpRequest;

// The texts of one language table ("lng/telvaro.<code>.stc" of the shared
// data folder), read straight from the file with the English table as the
// fallback for texts missing or blank in the requested one. All texts are
// written, or only those whose ids the set holds. The XML form answers the
// system service's "languageStrings.xml", the JSON form the HTML5 client's
// "strings.json"; the JSON text has one blank after each colon and none
// elsewhere.
//
// 404 when no table (nor the English one) opens or its check value is wrong,
// 304 when If-Modified-Since equals the table's time, 400 for a code that is
// not a plain language code (letters, digits, "_" and "-", at most 15). A
// requested code without a table is answered with the English texts under
// the code "en" (the caller's text is changed).
int writeLanguageStringsXml(XCProcessHttpRequest& request, XCWString& languageCode, const std::set<int>& ids);
int writeLanguageStringsJson(XCProcessHttpRequest& request, XCWString& languageCode,
                             const std::set<int>& ids);
// An answer without a table: the XML declaration alone, or "{}".
int writeEmptyLanguageStringsXml(XCProcessHttpRequest& request);
int writeEmptyLanguageStringsJson(XCProcessHttpRequest& request);

// Whether the code may name a language table: 1 to 15 characters of ASCII
// letters, digits, "_" and "-".
bool isPlainLanguageCode(const XCWString& code);
