// Steps of the wall clock against the monotonic clock.

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/WallClockStepWatch.h"

TEST(WallClockStepWatch, StepsBeyondTheThresholdAreFoundOnceAndSlewsNever) {
    const int64_t s = 1000000;
    const int64_t base = 1774785600LL * s; // 2026-03-29 12:00:00 UTC
    struct Look {
        int64_t wallUs;
        uint64_t monotonicUs;
        int64_t step;
    } looks[] = {
        {base, 1000 * s, 0},                                    // the first look starts the watch
        {base + 1 * s, 1001 * s, 0},                            // as it should
        {base + 2 * s + 500000, 1002 * s, 0},                   // a slew of half a second
        {base + 63 * s, 1062 * s, 0},                           // 60 s exactly: no step
        {base + 2 * 3600 * s + 64 * s, 1063 * s, 2 * 3600 * s}, // forward 2 h
        {base + 2 * 3600 * s + 65 * s, 1064 * s, 0},            // told once
        {base + 3600 * s + 66 * s, 1065 * s, -3600 * s},        // back 1 h
    };
    WallClockStepWatch watch;
    for (const Look& l : looks)
        EXPECT_EQ(l.step, watch.look(l.wallUs, l.monotonicUs)) << l.wallUs;
    // Many small slews never add up to a step.
    WallClockStepWatch slews;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(0, slews.look(base + i * (s + 500000), static_cast<uint64_t>(i) * s));
}

TEST(WallClockStepWatch, TheLineSaysWhichWayHowFarAndWhatFollows) {
    XCString back;
    wideToUtf8(back, WallClockStepWatch::stepLine(-3600LL * 1000000, 1774785600, 1774782000));
    EXPECT_EQ(
        std::string("Wall clock moved back by 1 h 0 min 0 s (from 2026-03-29 12:00:00 UTC to 2026-03-29 "
                    "11:00:00 UTC): records are held until the clock passes the last stored ones"),
        back.data());
    XCString forward;
    wideToUtf8(forward, WallClockStepWatch::stepLine(90LL * 1000000, 1774785600, 1774785690));
    EXPECT_NE(std::string::npos, std::string(forward.data()).find("moved forward by 1 min 30 s"))
        << forward.data();
    EXPECT_NE(std::string::npos, std::string(forward.data()).find("the periods between have no records"));
}
