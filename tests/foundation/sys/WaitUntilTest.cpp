#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// A check that runs a program costs tens of milliseconds: the wait repeats
// it only after nine times its cost, so it spends at most a tenth of the
// wait checking (at four times its cost it would check twice as often).
// The bound is on the time the wait took, which a busy machine or the
// ceilings' scale under an emulator only lengthens.
TEST(WaitUntil, ACostlyCheckTakesATenthOfTheWait) {
    int checks = 0;
    const auto began = std::chrono::steady_clock::now();
    const bool held = waitUntil(
        [&] {
            ++checks;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return false;
        },
        1000);
    const double waitedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    EXPECT_FALSE(held);
    // Each round: the check (20 ms or more) and at least 180 ms after it.
    EXPECT_LE(checks, static_cast<int>(waitedMs / 200.0) + 2) << checks << " checks in " << waitedMs << " ms";
    EXPECT_GE(checks, 2) << waitedMs << " ms";
}

// A condition that comes to hold ends the wait with true at its next check.
TEST(WaitUntil, EndsAtTheCheckThatHolds) {
    int checks = 0;
    EXPECT_TRUE(waitUntil([&] { return ++checks == 3; }, 60000));
    EXPECT_EQ(3, checks);
}
