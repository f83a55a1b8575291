#pragma once

#include <cstdint>

// The monotonic clock of the event delays, in milliseconds. It is the
// platform's monotonic clock unless a replacement is set (tests drive the
// check step with a fake one); setting the wall clock never moves it.
class EventClock {
public:
    using Source = uint64_t (*)();
    static uint64_t monotonicMs();
    // A null source restores the platform clock.
    static void setSource(Source source);
};
