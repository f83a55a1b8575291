#pragma once

// A wall-clock time for tests that name a file, a period or a day, so that
// none of them meets a turn whenever it runs: Wednesday 17 June 2026
// 10:00:00 UTC (noon in Central Europe), hours from the turn of a day in the
// zones the tests name, days from that of a week or a month, months from a
// summer-time change. Unix seconds.
constexpr long long kMidMonthClock = 1781690400;
