#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// Finds the steps of the wall clock: between two looks, the wall clock
// should advance as the monotonic clock does; a difference of more than the
// threshold is a step (a clock set by hand, by NTP after a long drift, by a
// faulty time source). Not thread-safe: one thread looks.
class WallClockStepWatch {
public:
    // Steps of at most this many seconds are not steps (NTP's own slews and
    // small corrections).
    static constexpr int64_t kDefaultThresholdSeconds = 60;

    explicit WallClockStepWatch(int64_t thresholdSeconds = kDefaultThresholdSeconds)
        : m_thresholdUs(thresholdSeconds * 1000000) {}

    // Looks at both clocks; the step in microseconds (positive: forward)
    // when the wall clock moved by more than the threshold against the
    // monotonic one since the last look, else 0. The first look only
    // starts the watch.
    int64_t look(int64_t wallUs, uint64_t monotonicUs);

    // The line that tells the step, from and to as Unix seconds:
    // "Wall clock moved back by 1 h 0 min 0 s (from 2026-03-29 12:00:00 UTC
    // to 2026-03-29 11:00:00 UTC): ...".
    static XCWString stepLine(int64_t stepUs, int64_t fromUnixSeconds, int64_t toUnixSeconds);

private:
    int64_t m_thresholdUs;
    bool m_started = false;
    int64_t m_offsetUs = 0;
};
