#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// The translated texts of the process, looked up by text id in the
// process-wide string table (XCStringTableFile::instance). A text that is
// missing comes back as its text id ("IDS_00436"), the form that answers
// carry for the client to resolve.

// Loads the process-wide table from path with secondPath (may be null) as
// fallback table; see XCStringTableFile::load.
bool loadLanguageTable(const char* path, const char* secondPath);

// out = the text for id in wide characters, or the text id; returns out.
XCWString& getLanguageString(int32_t id, XCWString& out);
XCWString getLanguageString(int32_t id);

// out = the text for id as the UTF-8 bytes stored in the table, or the text
// id; returns out.
XCString& getLanguageStringUtf8(int32_t id, XCString& out);
