#pragma once

#include <cstdint>

// The clocks of the host.
//
// Waits, ticks and time-outs use the monotonic clock, which never jumps when
// the system time is set. Dates use the wall clock, which can be replaced by
// a source of the caller's choosing (tests set a fake time). Setting the
// system clock also goes through here: under a host root (TELVARO_ROOT) the
// request is only recorded, as one line appended to
// "$TELVARO_ROOT/var/lib/telvaro/clock-requests"; the line is the requested
// Unix time as seconds, a point and six digits of microseconds
// ("1704067200.000000\n").
class XCClock {
public:
    // Milliseconds and microseconds of the monotonic clock (since an
    // arbitrary start, usually the host's boot).
    static uint64_t monotonicMs();
    static uint64_t monotonicUs();

    // The wall clock as microseconds since 1970-01-01 00:00:00 UTC, from the
    // replaced source when one is set.
    static int64_t wallUs();

    // A replacement wall clock: returns microseconds since the Unix epoch.
    using WallSource = int64_t (*)();

    // Replaces the wall clock; a null source restores the host's clock.
    static void setWallSource(WallSource source);

    // Sets the system clock to the given Unix time (settimeofday), or under a
    // host root records the request in the file above and hands it to the
    // recorded-set follower, when one is installed. Microseconds must be 0
    // to 999999. True on success.
    static bool setSystemTime(int64_t unixSeconds, int32_t microseconds = 0);

    // Told each request recorded under a host root (the Unix time set), so
    // that a replaced wall clock can move as the host's would.
    using RecordedSetFollower = void (*)(int64_t unixSeconds, int32_t microseconds);
    static void setRecordedSetFollower(RecordedSetFollower follower);

    // The system path of the file that records clock requests under a root.
    static const char* const CLOCK_REQUEST_FILE;

    // Suspends the calling thread for the given time on the monotonic clock.
    // A signal handled meanwhile does not cut the sleep short.
    static void sleepMs(uint64_t ms);
    static void sleepUs(uint64_t us);
    // Suspends the calling thread until the monotonic clock reads at least
    // the given moment (monotonicUs); nothing when it has passed. Threads
    // that sleep to the same moment wake by the same timer expiry.
    static void sleepUntilUs(uint64_t monotonicUs);
};
