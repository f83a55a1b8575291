#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "http/wire/writeTextElement.h"

// A duration in hours, minutes and seconds: "1h 2m 5s", "1m 5s", "5s"; the
// hours only when there are any, the minutes when there are hours or
// minutes. A negative duration gives the empty text. Returns 1.
int formatDuration(int64_t seconds, XCString& out);
