#pragma once

#include "foundation/text/XCStringT.h"

// Writes value in decimal, padded on the left with "0" to at least width
// digits and never cut: 7 at width 3 gives "007", 1234 at width 2 gives
// "1234". Returns the length of out; a negative width returns -1 and leaves
// out unchanged. A negative value is written with a leading "-" that counts
// toward the width, as printf's "%0*d" does.
int formatIntZeroPadded(XCWString& out, int value, int width);
int formatIntZeroPadded(XCString& out, int value, int width);
