#pragma once

#include "foundation/text/XCStringT.h"

// out = the characters of in that XML 1.0 allows, in order: tab, line feed,
// carriage return, 32 to 55295, 57344 to 65533 and 65536 to 1114111; every
// other character is dropped. out keeps the growth policy of a fresh string.
void filterXmlChars(XCWString& out, const XCWString& in);
