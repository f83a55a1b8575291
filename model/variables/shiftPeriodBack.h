#pragma once

#include <cstdint>

class XCDateTime;

// The period count periods before [from, to), both UTC, as a history query
// "GOBACK@count" reads it. Calendar periods are recognised in local time (the
// process's current zone) and moved on the calendar, so their bounds stay
// on local midnights across daylight-saving changes:
//   a whole year (1 January to 1 January, 00:00:00 local) moves back count
//   years;
//   a whole quarter (00:00:00 local on the 1st of January, April, July or
//   October to the next quarter's first day) moves back 3 * count months;
//   a whole month (day 1, any time of day, to the same time on the first of
//   the next month) moves back count months, the time of day kept;
// anything else moves back count times its own length (to - from), in UTC.
// A count of 0 or less leaves a period that is not a whole year as it is.
// A bound that is invalid, or a result outside the range of XCDateTime,
// gives the invalid value. The outputs may be the inputs.
void shiftPeriodBack(const XCDateTime& from, const XCDateTime& to, int32_t count, XCDateTime& outFrom,
                     XCDateTime& outTo);
