#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

// Where the stored records of a set of devices begin or end, as their
// drivers know it: the earliest first-record time (latest false) or the
// latest last-record time (latest true) over the drivers the device names
// find. Names that find no driver and drivers whose time is invalid are
// skipped; the result is invalid when none is left.
//
// With adjust, the chosen time is widened in local time before it is
// converted back to UTC: a driver that replays data files moves it earlier
// (latest: later) by the span of one of its files; any other driver takes
// the midnight of its day and moves it earlier (latest: later) by as many
// whole days as that day lies after the first day of the week
// (firstDayOfWeek and the days counted 1 = Sunday to 7 = Saturday). The
// earliest time thus becomes the start of its week.
XCDateTime findDevicesDataTime(const std::vector<XCWString>& devices, bool latest, bool adjust,
                               int firstDayOfWeek);
