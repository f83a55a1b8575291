#pragma once

#include "foundation/text/XCStringT.h"

// Replaces every occurrence of pattern in text by replacement, from left to
// right without overlaps; a replacement is never searched again. Without
// caseSensitive the search ignores case (towupper), while the characters
// outside the matches keep theirs. An empty pattern changes nothing.
void replaceAll(XCWString& text, const XCWString& pattern, const XCWString& replacement, bool caseSensitive);
