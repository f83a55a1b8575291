#pragma once

#include <cstdint>

#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

// The dates and spans a calculated-variables group schedules, stores and
// answers by.

XCTimeSpan secondsSpan(int32_t seconds);
// The wall clock now, UTC.
XCDateTime nowUtc();
// Unix seconds of a date, 0 for none.
double unixSeconds(const XCDateTime& date);
// a is a span (not 0) shorter than b.
bool spanShorter(const XCTimeSpan& a, const XCTimeSpan& b);
