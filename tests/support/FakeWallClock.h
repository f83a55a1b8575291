#pragma once

#include <cstdint>

#include "foundation/time/XCDateTime.h"
#include "platform/XCClock.h"
#include "support/MidMonthClock.h"

// A wall clock the test sets, in place of the host's for the code under test
// in the test's own process (it stands still until set again;
// kMidMonthClock for a test that must meet no turn of a day, a week or a
// month); installed for the object's length.
struct FakeWallClock {
    static int64_t& now() {
        static int64_t us = 0;
        return us;
    }
    static int64_t read() { return now(); }
    static void set(const XCDateTime& t) { now() = static_cast<int64_t>(t.toUnixSeconds()) * 1000000; }
    // The clock standing at kMidMonthClock.
    static void setMidMonth() { now() = kMidMonthClock * 1000000; }
    FakeWallClock() { XCClock::setWallSource(&FakeWallClock::read); }
    ~FakeWallClock() { XCClock::setWallSource(nullptr); }
};
